#include "DataBase.h"
#include "ErrorLog.h"
#include "FbClient.h"
#include "FirebirdRoot.h"
#include "LockWaitWindow.h"
#include "MainWindow.h"
#include "Messenger.h"
#include "Organizer.h"
#include "PlenmarkApplication.h"
#include "QBUtilities.h"
#include "SplashScreen.h"
#include "platform/OwnFolder.h"
#include "platform/SingleInstance.h"
#include "platform/TermSignals.h"
#include "ui/EndOnSignal.h"
#include "ui/MessageForms.h"
#include "ui/ProgramIcon.h"
#include "ui/QtTexts.h"

namespace
{
// From the first window to the end of the event loop; the organizer is built and
// taken down by the caller.
int RunOrganizer(TOrganizer& organizer, TfSplashScreen* splash, TEndOnSignal& ending)
{
    TfMain& w = organizer.main();
    TfMain* main = &w;
    TmyDataBase* db = &organizer.db();
    // SIGTERM, SIGINT, SIGHUP: "Zakończ" without questions
    ending.setEnd([main] {
        WriteErrorLog(QStringLiteral("Program zakończono na sygnał %1.")
                          .arg(TTermSignals::Name(TTermSignals::Received())));
        main->EndWithoutQuestions();
        main->hide();
    });
    // exit() called elsewhere (Qt's display connection, when the display goes away)
    // ends the session the same way before the engine goes down
    SetEngineExitWork([main, db] {
        // no window may open on the way out (the display may be gone)
        SetMessenger(nullptr);
        main->EndWithoutQuestions();
        db->CloseDatabase();
    });
    splash->finishLater();
    const bool started = w.FormShow();
    if (ending.requested()) {
        // the signal came while a window of the start was open
        w.EndWithoutQuestions();
        return 0;
    }
    if (!started)
        return 0;
    w.show();
    return QApplication::exec();
}
} // namespace

int main(int argc, char** argv)
{
    // The engine mode must be fixed before the client library starts.
    PrepareFirebirdRoot(OwnProgramFolder());
    TPlenmarkApplication app(argc, argv);
    // before the client library installs handlers of its own (see FbClient.h)
    TEndOnSignal ending;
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

    int status = 0;
    {
        TOrganizer organizer(QCoreApplication::applicationDirPath());
        status = RunOrganizer(organizer, splash, ending);
        ending.setEnd(nullptr);
        // detached (rolled back what was still open) before the engine goes down
        organizer.db().CloseDatabase();
        SetEngineExitWork(nullptr);
    }
    // once, here on the main thread, and before exit() and the library's own handlers
    ShutdownEngine();
    return status;
}
