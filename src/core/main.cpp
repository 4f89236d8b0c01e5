#include "FirebirdRoot.h"
#include "LockWaitWindow.h"
#include "MainWindow.h"
#include "Organizer.h"
#include "PlenmarkApplication.h"
#include "QBUtilities.h"
#include "SplashScreen.h"
#include "platform/OwnFolder.h"
#include "platform/SingleInstance.h"
#include "ui/MessageForms.h"
#include "ui/ProgramIcon.h"
#include "ui/QtTexts.h"

int main(int argc, char** argv)
{
    // The engine mode must be fixed before the client library starts.
    PrepareFirebirdRoot(OwnProgramFolder());
    TPlenmarkApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plenmark "));
    QApplication::setApplicationDisplayName(QString());
    SetProgramIdentity(QStringLiteral("pl.quillbyte.Plenmark"));
    InstallPolishQtTexts();

    auto* splash = new TfSplashScreen;
    splash->show();
    QCoreApplication::processEvents();

    TQBUtilities utilities;
    utilities.SetFolderSuffix(QStringLiteral("\\Quillbyte\\Plenmark"));
    const QStringList args = app.arguments();
    if (!(args.size() > 1 && args.at(1) == QLatin1String("ENABLEMULTIRUN")) &&
        !AcquireProcessInstance(QStringLiteral("ApplicationQuillPlenmark"))) {
        splash->close();
        ShowAlreadyRunning(QStringLiteral("Program Plenmark jest już uruchomiony!"));
        return 0;
    }
    InstallQtMessenger();
    TLockWaitWindow::Install();

    TOrganizer organizer(QCoreApplication::applicationDirPath());
    splash->finishLater();

    TfMain& w = organizer.main();
    if (!w.FormShow())
        return 0;
    w.show();
    return app.exec();
}
