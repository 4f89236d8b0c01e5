#include "uMainForm.h"

#include "platform/SingleInstance.h"
#include "ui/MessageForms.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tarsilo"));
    if (!AcquireProcessInstance(QStringLiteral("ApplicationQuillBankiLista"))) {
        ShowAlreadyRunning(QStringLiteral("Moduł Tarsilo jest już uruchomiony!"));
        return 0;
    }
    InstallQtMessenger();
    TfListaBankow w;
    w.show();
    return app.exec();
}
