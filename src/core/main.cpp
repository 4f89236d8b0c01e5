#include "ConnectionConfig.h"
#include "DataBase.h"
#include "FirebirdRoot.h"
#include "IniFile.h"
#include "LoginDialog.h"
#include "ManageDB.h"
#include "Options.h"
#include "QBUtilities.h"
#include "UserRightsFactory.h"
#include "platform/SingleInstance.h"
#include "MainWindow.h"
#include "ui/MessageForms.h"
#include "OptionsDialog.h"
#include "PlenmarkApplication.h"
#include "SplashScreen.h"
#include "ProjectsPage.h"
#include "TablePages.h"

int main(int argc, char** argv)
{
    // The engine mode must be fixed before the client library starts.
    PrepareFirebirdRoot(QString::fromLocal8Bit(argv[0]).section(u'/', 0, -2));
    TPlenmarkApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plenmark "));
    QApplication::setApplicationDisplayName(QString());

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

    IniFile ini(PlenmarkIniPath());
    TmyDataBase db;
    TUserRightsFactory rights(db);
    TfMain w(db, rights);
    w.setIni(&ini);
    w.setProgramFolder(QCoreApplication::applicationDirPath());
    TfManageDB manageDb(db, ini, w.remembered(), &w);
    TfLogin login(&w);
    login.setLoginFunction([&rights](const QString& u, const QString& p, bool* e) { return rights.LogIn(u, p, e); });
    login.setConfigureDatabase([&manageDb] { manageDb.exec(); });
    TfOpcjeProgramu options(w.options(), rights, &ini, &w);
    w.setLoginDialog(&login);
    w.setManageDbDialog(&manageDb);
    w.setOptionsDialog(&options);
    InstallProjectTree(w, db, rights, &ini);
    TTablePages tablePages(w, db, rights);
    splash->finishLater();

    if (!w.FormShow())
        return 0;
    w.show();
    return app.exec();
}
