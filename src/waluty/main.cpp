#include "platform/OwnFolder.h"
#include "platform/SingleInstance.h"
#include "ui/EndOnSignal.h"
#include "ui/MessageForms.h"
#include "ui/ProgramIcon.h"
#include "ui/QtTexts.h"
#include "ui/TfWaluty.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // SIGTERM, SIGINT, SIGHUP: the window closes as its own close button closes it
    TEndOnSignal ending;
    SetProgramIdentity(QStringLiteral("pl.quillbyte.Waluty"));
    InstallPolishQtTexts();
    // FormCreate: one copy per machine
    if (!AcquireProcessInstance(QStringLiteral("ApplicationQuillWaluty"))) {
        ShowAlreadyRunning(QStringLiteral("Moduł Zelvane jest już uruchomiony!"));
        return 0;
    }
    InstallQtMessenger();
    // settings, archive and downloads beside the program, or in the user's folder
    TfWaluty w(WritableProgramFolder(QCoreApplication::applicationDirPath(), QStringLiteral("waluty"),
                                     {QStringLiteral("waluty.ini"), QStringLiteral("download/")}));
    ending.setEnd([&w] { w.close(); });
    w.show();
    return app.exec();
}
