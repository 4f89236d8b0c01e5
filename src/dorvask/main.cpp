#include "platform/SingleInstance.h"
#include "ui/MessageForms.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!AcquireProcessInstance(QStringLiteral("ApplicationQuillbyteArchiwizacja"))) {
        ShowAlreadyRunning(QStringLiteral("Program Archiwizacja jest już uruchomiony!"));
        return 0;
    }
    InstallQtMessenger();
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Archiwizacja"));
    w.show();
    return app.exec();
}
