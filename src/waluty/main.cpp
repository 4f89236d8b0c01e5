#include "platform/SingleInstance.h"
#include "ui/MessageForms.h"
#include "ui/TfWaluty.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // FormCreate: one copy per machine
    if (!AcquireProcessInstance(QStringLiteral("ApplicationQuillWaluty"))) {
        ShowAlreadyRunning(QStringLiteral("Moduł Zelvane jest już uruchomiony!"));
        return 0;
    }
    InstallQtMessenger();
    TfWaluty w(QCoreApplication::applicationDirPath());
    w.show();
    return app.exec();
}
