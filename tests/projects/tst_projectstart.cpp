#include "ConnectionConfig.h"
#include "DataBase.h"
#include "IniFile.h"
#include "InstallationSettings.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "ManageDB.h"
#include "Options.h"
#include "OptionsDialog.h"
#include "Organizer.h"
#include "ProjectFiltersDialog.h"
#include "ProjectTreePanel.h"
#include "ProjectsPage.h"
#include "ScriptedMessenger.h"
#include "SqlScript.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>

// The trees in the organizer's start sequence: built after login for the user who
// logged in, the remembered filter restored, rebuilt for the next user after log-out.
class TestProjectStart : public QObject
{
    Q_OBJECT
private:
    // Types a login into the login window when it shows.
    static void loginWhenAsked(QTimer* t, const QString& user, const QString& password)
    {
        QObject::connect(t, &QTimer::timeout, t, [t, user, password] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() != "fLogin" || !w->isVisible())
                return;
            t->stop();
            w->findChild<QLineEdit*>("eLogin")->setText(user);
            auto* p = w->findChild<QLineEdit*>("eHaslo");
            p->setText(password);
            QTest::keyClick(p, Qt::Key_Return);
        });
        t->start(30);
    }

private slots:
    void initTestCase() { SetProgramFolder(TestEnv::binDir()); }

    void treesFollowTheUserAndTheRememberedFilter()
    {
        TestEnv env;
        ScriptedMessenger msg;
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        QVERIFY(tdb.exec(
            {"INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1', 'Jan', 'Kowalski', "
             "'N')",
             "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('jan', 'E1', 'haslo1', 'T')",
             "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (100, 'E1', 7)",
             "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE) VALUES (100, "
             "'Alfa', 2, 0, 0, 0)",
             "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE) VALUES (200, "
             "'Beta', 2, 0, 0, 0)",
             "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (110, 100, 'G1', 2)",
             "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (120, 100, 'G2', 3)"}));
        {
            IniFile ini(PlenmarkIniPath());
            SaveConnectionConfig(ini, {tdb.location(), tdb.user(), tdb.password()});
            ini.writeBool("OPTIONS", "zapamietajFilty", true);
            ini.writeBool("FILTERS", "mZamkniete", true);
        }
        SetNoMoreSettingsWrites(false);
        TOrganizer organizer(QStringLiteral("/opt/plenmark"));
        TfMain& main = organizer.main();
        TProjectsPage* page = organizer.projects();

        QTimer user;
        loginWhenAsked(&user, "jan", "haslo1");
        QVERIFY(main.FormShow());
        // jan sees his project only, without the finished group (remembered filter)
        QCOMPARE(page->treePanel()->tree().nodeCount(), 2);
        QVERIFY(page->treePanel()->ContainsKey(110));
        QVERIFY(!page->treePanel()->ContainsKey(120));
        QVERIFY(!page->treePanel()->ContainsKey(200));
        QCOMPARE(page->treeSelectPanel()->tree().nodeCount(), 2);
        QVERIFY(page->filterDialog()->box(1, 3)->isChecked());
        QVERIFY(page->filterDialog()->rememberBox()->isChecked());
        QVERIFY(!page->treePanel()->filterLabel()->isHidden());
        QVERIFY(!page->treeSelectPanel()->filterLabel()->isHidden());

        // log out, log in as the administrator: everything, still filtered
        QTimer admin;
        loginWhenAsked(&admin, "admin", InitialAdminPassword());
        main.Wyloguj1Click();
        QVERIFY(main.startSucceeded());
        QCOMPARE(page->treePanel()->tree().nodeCount(), 3);
        QVERIFY(page->treePanel()->ContainsKey(200));
        QVERIFY(!page->treePanel()->ContainsKey(120));
        main.close();
    }
};

QTEST_MAIN(TestProjectStart)
#include "tst_projectstart.moc"
