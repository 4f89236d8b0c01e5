#include "Clock.h"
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
#include "ProjectTreeModel.h"
#include "ProjectTreePanel.h"
#include "ProjectsPage.h"
#include "ScriptedMessenger.h"
#include "SqlScript.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UnitOfWork.h"
#include "UserRightsFactory.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeView>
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

    // A project with a group and two tasks, jan a member: enough for both trees.
    static bool fillOffice(TestDatabase& tdb)
    {
        return tdb.exec(
            {"INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1', 'Jan', 'Kowalski', "
             "'N')",
             "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('jan', 'E1', 'haslo1', 'T')",
             "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (100, 'E1', 7)",
             "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE) VALUES (100, "
             "'Alfa', 2, 0, 0, 0)",
             "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE) VALUES (200, "
             "'Beta', 2, 0, 0, 0)",
             "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (110, 100, 'G1', 2)",
             "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE) "
             "VALUES (111, 110, 100, 'T1', 2, 'E1')",
             "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE) "
             "VALUES (112, 110, 100, 'T2', 2, '')"});
    }
    // Keys and texts of a tree's nodes in tree order.
    static QStringList nodes(TProjectTree& t)
    {
        QStringList r;
        for (int i : t.treeOrder())
            r << QString::number(t.node(i).data.key) + u' ' + t.node(i).text;
        return r;
    }

private slots:
    void initTestCase() { SetProgramFolder(TestEnv::binDir()); }

    // The log-in reads no tree rows; the first opening of "Zadania" reads them once.
    // Opening it again right after takes that reading; a later opening, or one after
    // a write of this workstation, reads again and shows the changes.
    void treeQueryRunsOnceForLogInAndModule_data()
    {
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<bool>("localWrite");
        QTest::addColumn<int>("runs");
        QTest::newRow("right after") << 0 << false << 1;
        QTest::newRow("at the end of the fresh time") << TProjectTreeRowSource::kFreshSeconds << false << 1;
        QTest::newRow("later") << TProjectTreeRowSource::kFreshSeconds + 1 << false << 2;
        QTest::newRow("after a write") << 0 << true << 2;
    }
    void treeQueryRunsOnceForLogInAndModule()
    {
        QFETCH(int, secondsLater);
        QFETCH(bool, localWrite);
        QFETCH(int, runs);
        TestEnv env;
        ScriptedMessenger msg;
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        QVERIFY(fillOffice(tdb));
        {
            IniFile ini(PlenmarkIniPath());
            SaveConnectionConfig(ini, {tdb.location(), tdb.user(), tdb.password()});
            ini.writeBool("OPTIONS", "pokazujPoradeDnia", false);
            // the first-paint deadline check runs: it reads no tree either
            ini.writeBool("OPTIONS", "sprawdzajTerminy", true);
        }
        SetNoMoreSettingsWrites(false);
        const QDateTime start(QDate(2026, 12, 16), QTime(9, 15));
        Clock::setFixed(start);
        TOrganizer organizer(QStringLiteral("/opt/plenmark"));
        TfMain& main = organizer.main();
        TProjectsPage* page = organizer.projects();
        const TDataSet* query = organizer.db().dataSet(QStringLiteral("DBFProjectsTree"));
        const int before = query->Executions();
        QSignalSpy rebuilt(page, &TProjectsPage::mainTreeRebuilt);

        // a task due the day after tomorrow: the check at log-in reports it
        QVERIFY(tdb.exec({"UPDATE TASKS SET DEATHLINE=20261218 WHERE IDTASK=111"}));
        QStringList checked;
        QTimer checkWindow;
        connect(&checkWindow, &QTimer::timeout, &checkWindow, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() != "fSprawdzenieDat" || !w->isVisible())
                return;
            checked = w->findChild<QPlainTextEdit*>("output")->toPlainText().split(u'\n');
            w->close();
        });
        checkWindow.start(30);
        QTimer admin;
        loginWhenAsked(&admin, "admin", InitialAdminPassword());
        QVERIFY(main.FormShow());
        main.show();
        QTRY_VERIFY(!main.firstPaintPending());
        QTRY_VERIFY(!checked.isEmpty());
        QVERIFY(checked.contains(QStringLiteral("Nazwa zadania: T1")));
        // neither tree is on screen yet: nothing is read or built
        QCOMPARE(query->Executions() - before, 0);
        QVERIFY(page->treePanel()->waitsForShowing());
        QVERIFY(page->treeSelectPanel()->waitsForShowing());
        main.moduleButton("SBZadania")->click();
        QTRY_COMPARE(rebuilt.count(), 1);
        QVERIFY(!page->treePanel()->waitsForShowing());
        QCOMPARE(query->Executions() - before, 1);

        // another workstation's project, and maybe one change of this workstation
        QVERIFY(tdb.exec({"INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE) "
                          "VALUES (300, 'Gamma', 2, 0, 0, 0)"}));
        if (localWrite)
            QVERIFY(RunUnitOfWork(organizer.db(), TUnitRole::Write, 1, [](TUnit& u) {
                u.execute(QStringLiteral("UPDATE PROJECTS SET NAME='Alfa 2' WHERE IDPROJECT=100"));
            }));
        main.showStartClick();
        Clock::setFixed(start.addSecs(secondsLater));
        main.moduleButton("SBZadania")->click();
        QTRY_COMPARE(rebuilt.count(), 2);
        QCOMPARE(query->Executions() - before, runs);
        TProjectTree& tree = page->treePanel()->tree();
        QCOMPARE(tree.ContainsKey(300), runs == 2);
        QCOMPARE(tree.node(tree.FindByKey(100)).text, localWrite ? QString("Alfa 2") : QString("Alfa"));
        Clock::reset();
        main.close();
    }

    // The reports page's tree is built when its page first shows, from the rows the
    // main tree was built from, and shows the same nodes.
    void reportsTreeShowsTheMainTreesNodes()
    {
        TestEnv env;
        ScriptedMessenger msg;
        TestDatabase tdb;
        QVERIFY(tdb.ok());
        QVERIFY(fillOffice(tdb));
        // reports allowed to every user
        QVERIFY(tdb.exec({"INSERT INTO SYSTEMPARAMS (ID, IVALUE) VALUES ('GLOBALPARAM9', 1)"}));
        {
            IniFile ini(PlenmarkIniPath());
            SaveConnectionConfig(ini, {tdb.location(), tdb.user(), tdb.password()});
            ini.writeBool("OPTIONS", "pokazujPoradeDnia", false);
            // the first-paint deadline check would show its window: this test looks
            // at the trees only
            ini.writeBool("OPTIONS", "sprawdzajTerminy", false);
        }
        SetNoMoreSettingsWrites(false);
        TOrganizer organizer(QStringLiteral("/opt/plenmark"));
        TfMain& main = organizer.main();
        TProjectsPage* page = organizer.projects();
        const TDataSet* query = organizer.db().dataSet(QStringLiteral("DBFProjectsTree"));

        QTimer user;
        loginWhenAsked(&user, "jan", "haslo1");
        QVERIFY(main.FormShow());
        main.show();
        QSignalSpy rebuilt(page, &TProjectsPage::mainTreeRebuilt);
        main.moduleButton("SBZadania")->click();
        QTRY_COMPARE(rebuilt.count(), 1);
        QVERIFY(page->treeSelectPanel()->waitsForShowing());
        const int runs = query->Executions();

        QVERIFY(main.moduleButton("SBRaporty")->isEnabled());
        main.moduleButton("SBRaporty")->click();
        QVERIFY(page->treeSelectPanel()->isVisible());
        QVERIFY(!page->treeSelectPanel()->waitsForShowing());
        QCOMPARE(query->Executions(), runs); // built from the rows read before
        // jan: his project with its group, his task and not the unassigned one
        QCOMPARE(nodes(page->treeSelectPanel()->tree()),
                 (QStringList{"100 Alfa", "110 G1", "111 T1 (Kowalski Jan)"}));
        QCOMPARE(nodes(page->treeSelectPanel()->tree()), nodes(page->treePanel()->tree()));
        // and the view shows them
        QTreeView* view = page->treeSelectPanel()->view();
        view->expandAll();
        const QModelIndex project = view->model()->index(0, 0);
        QCOMPARE(view->model()->rowCount(), 1);
        QCOMPARE(project.data().toString(), QString("Alfa"));
        QCOMPARE(view->model()->index(0, 0, view->model()->index(0, 0, project)).data().toString(),
                 QString("T1 (Kowalski Jan)"));
        main.close();
    }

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
        main.logOutClick();
        QVERIFY(main.startSucceeded());
        QCOMPARE(page->treePanel()->tree().nodeCount(), 3);
        QVERIFY(page->treePanel()->ContainsKey(200));
        QVERIFY(!page->treePanel()->ContainsKey(120));
        main.close();
    }
};

QTEST_MAIN(TestProjectStart)
#include "tst_projectstart.moc"
