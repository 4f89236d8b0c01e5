// The "Czas pracy" tab as the user drives it in the organizer: the toggle, the
// editor opened by a double click, the go-to-task command and the users who see
// only themselves or nobody.
#include "Clock.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "DetailPages.h"
#include "InstallationSettings.h"
#include "MainWindow.h"
#include "Organizer.h"
#include "ProjectFilters.h"
#include "ProjectTreePanel.h"
#include "ProjectsPage.h"
#include "RcpEditor.h"
#include "RecordTabs.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TfSelectEmployee.h"
#include "UserRightsFactory.h"
#include "WorkTimeModule.h"
#include "WorkTimeTab.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace
{
// Runs fn on the first modal dialog of type T once it is shown and active (the
// application's focus reaches it only then).
template <typename T> void onDialog(std::function<void(T*)> fn)
{
    // The dialogs block their caller in a nested event loop, so this must be armed before the call
    // that opens one. Polling every 10 ms goes on until a T turns up; arm it only when one is sure
    // to follow.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The timer and fn are captured by value because onDialog has returned long before the first
    // tick.
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<T*>(w); d && d->isVisible() && d->isActiveWindow()) {
                // Stopped before fn runs, since fn may process events and a further tick would
                // call it again on the same dialog. deleteLater is needed because the timer is
                // still emitting the signal being handled.
                timer->stop();
                timer->deleteLater();
                fn(d);
                return;
            }
    });
    timer->start();
}
} // namespace

// Qt Test runs the private slots in the order they are declared, and they share one organizer, one
// database and one fixed clock. Rows, login and time set by one test therefore reach the next
// unless it resets them.
class TestWorkTimeWindows : public QObject
{
    Q_OBJECT
private:
    // The first four are created in initTestCase and deleted in cleanupTestCase. m_page and m_tab
    // are obtained from the organizer and are not deleted here.
    TestEnv* m_env = nullptr;
    ScriptedMessenger* m_msg = nullptr;
    TestDatabase* m_tdb = nullptr;
    TOrganizer* m_organizer = nullptr;
    TProjectsPage* m_page = nullptr;
    TWorkTimeTab* m_tab = nullptr;

    QTabWidget* tabs() const { return m_organizer->main().zadaniaZakladki(); }
    // Reads the test database directly, so a check sees what was stored and not what the grid
    // displays.
    QVariant db(const QString& sql) const { return m_tdb->scalar(sql); }
    // Switches the user in a running organizer: the previous rights are cleared first, then the
    // global parameters and memberships are loaded for the new login. The helper has to stay void
    // because QVERIFY leaves it with a plain return.
    void logIn(const QString& login, const QString& password)
    {
        m_organizer->rights().Clear();
        QVERIFY(m_organizer->rights().LogIn(login, password));
        m_organizer->rights().LoadGlobalParams();
        m_organizer->rights().LoadMemberships();
    }
    // Selects a tree node by number alone, which is why the seeded projects, groups and tasks use
    // distinct ids. The current key and tab are both checked, so that later assertions on m_tab
    // concern the requested task.
    void openTask(int key)
    {
        m_page->RebuildAndSelect(key);
        QCOMPARE(m_page->currentKey(), key);
        tabs()->setCurrentWidget(m_tab);
        QCOMPARE(tabs()->currentWidget(), m_tab);
    }
    // Only arms the answer; call it before triggering the command that opens the selector. The
    // employee is looked up by the item's data, such as "E2", not by the displayed name.
    void pickEmployee(const QString& employee)
    {
        onDialog<TfSelectEmployee>([employee](TfSelectEmployee* d) {
            d->fWHO()->setCurrentIndex(d->fWHO()->findData(employee));
            d->okButton()->click();
        });
    }

private slots:
    void initTestCase()
    {
        m_env = new TestEnv;
        // Fixed before any work is recorded, so the first start can be compared literally as 09:15
        // on 16-12-2026.
        Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(9, 15)));
        // The expected grid texts and the overlap question spell dates with dashes.
        SetDateSeparator('-');
        m_msg = new ScriptedMessenger;
        m_tdb = new TestDatabase;
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        // Task 3 is the usual working task and 5 the second one, for overlaps and the go-to
        // command. Task 7 has status 3 for the filter case, and 13 lies in archived project 10. E2
        // has no login and is assigned no task.
        QVERIFY(m_tdb->exec({
            "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1','Jan','Kowal','N')",
            "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E2','Ewa','Nowak','N')",
            "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('jan','E1','h1','T')",
            // jan works on project 1 with a rights group that holds the task actions 15, 16 and 38
            "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (1, 'E1', 7)",
            "INSERT INTO RIGHTSGROUPS (IDDICRIGHTSGROUPS, ACTIONID) VALUES (7, 15)",
            "INSERT INTO RIGHTSGROUPS (IDDICRIGHTSGROUPS, ACTIONID) VALUES (7, 38)",
            "INSERT INTO RIGHTSGROUPS (IDDICRIGHTSGROUPS, ACTIONID) VALUES (7, 16)",
            "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE, ISARCHIVED) "
            "VALUES (1, 'Budowa', 2, 0, 0, 0, 'N')",
            "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE, ISARCHIVED) "
            "VALUES (10, 'Stary', 3, 0, 0, 0, 'T')",
            "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (2, 1, 'Fundamenty', 2)",
            "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (12, 10, 'G', 3)",
            "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE, STARTNOTIFY, "
            "FINISHNOTIFY, "
            "DEATHLINE) VALUES (3, 2, 1, 'Wykop', 2, 'E1', 0, 0, 0)",
            "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE, STARTNOTIFY, "
            "FINISHNOTIFY, "
            "DEATHLINE) VALUES (5, 2, 1, 'Zbrojenie', 2, 'E1', 0, 0, 0)",
            "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE, STARTNOTIFY, "
            "FINISHNOTIFY, "
            "DEATHLINE) VALUES (7, 2, 1, 'Odbiór', 3, 'E1', 0, 0, 0)",
            "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, IDEMPLOYEE, STARTNOTIFY, "
            "FINISHNOTIFY, "
            "DEATHLINE) VALUES (13, 12, 10, 'Dawne', 3, 'E1', 0, 0, 0)",
        }));
        m_organizer = new TOrganizer(QStringLiteral("/opt/plenmark"));
        m_page = m_organizer->projects();
        m_tab = m_organizer->worktime()->tab();
        // The order matters: logging in needs the open database, and the trees are built only once
        // a user is logged in.
        QVERIFY(m_organizer->db().OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        logIn("admin", InitialAdminPassword());
        m_organizer->main().resize(1000, 700);
        // The window has to be really shown, because the tests send mouse clicks, read the focus
        // and check isVisible(), which is false for children of a hidden window.
        m_organizer->main().show();
        m_organizer->main().ShowPage("Zadania");
        m_page->BuildTrees();
        QCoreApplication::processEvents();
    }
    void cleanupTestCase()
    {
        // The organizer goes first, while the database it opened and the messenger still exist;
        // the environment, created first, goes last.
        delete m_organizer;
        delete m_tdb;
        delete m_msg;
        Clock::reset();
        delete m_env;
    }
    // Runs before each test and each data row, so calls[0] and the isEmpty() checks refer to the
    // current one only.
    void init() { m_msg->clear(); }

    // The record popup commands dispatch on the kind of the tab in use; on the
    // work-time tab none is in use.
    void workTimeTabClearsTheRecordKind()
    {
        openTask(3);
        // Passing through the notes tab gives the kind a value first, so the empty result below
        // proves that it was cleared and not just never set.
        tabs()->setCurrentWidget(m_organizer->records()->tab(TRecordKind::Notes));
        QCOMPARE(m_organizer->records()->kindCode(), QString("NOTES"));
        tabs()->setCurrentWidget(m_tab);
        QCOMPARE(m_organizer->records()->kindCode(), QString());
    }

    void toggleCaptionAndEditorByDoubleClick()
    {
        openTask(3);
        QVERIFY(tabs()->isTabVisible(tabs()->indexOf(m_tab)));
        // The administrator can choose between both seeded employees; E1, to whom task 3 is
        // assigned, is preselected.
        QCOMPARE(m_tab->fEMPLFORRCP()->count(), 2);
        QVERIFY(m_tab->fEMPLFORRCP()->isEnabled());
        QCOMPARE(m_tab->fEMPLFORRCP()->currentData().toString(), QString("E1"));
        QCOMPARE(m_tab->rcpStartStop()->text(), QString("Rozpocznij pracę ..."));
        QCOMPARE(m_tab->rcpStartStop()->toolTip(), QString("Dodaj nową pozycję"));
        QVERIFY(m_tab->rcpStartStop()->isEnabled());
        QCOMPARE(m_tab->rcpGrid()->model()->headerData(0, Qt::Horizontal).toString(),
                 QString("Data rozpoczęcia"));

        // The first click records an open interval: the start comes from the clock and the end
        // cell stays blank. The second click, with the clock moved on to 10:00, closes that same
        // row.
        QTest::mouseClick(m_tab->rcpStartStop(), Qt::LeftButton);
        QCOMPARE(m_tab->rcpStartStop()->text(), QString("Zakończ pracę ..."));
        QCOMPARE(m_tab->rcpGrid()->model()->rowCount(), 1);
        QCOMPARE(m_tab->rcpGrid()->model()->index(0, 0).data().toString(), QString("16-12-2026 09:15"));
        QCOMPARE(m_tab->rcpGrid()->model()->index(0, 1).data().toString(), QString());

        Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        QTest::mouseClick(m_tab->rcpStartStop(), Qt::LeftButton);
        QCOMPARE(m_tab->rcpStartStop()->text(), QString("Rozpocznij pracę ..."));
        QCOMPARE(m_tab->rcpGrid()->model()->index(0, 1).data().toString(), QString("16-12-2026 10:00"));

        // the editor by a double click: an end before the start is refused, then corrected
        // (the dialog's checks are recorded and compared after it closed: a failing
        // comparison inside would leave the modal dialog open)
        bool refusedKeptOpen = false;
        QString title, shownEnd;
        QWidget* focusOnShow = nullptr;
        TfRCP* editor = m_tab->editor();
        // Capturing locals by reference works because the double click below returns only after
        // the dialog has closed.
        onDialog<TfRCP>([&](TfRCP* e) {
            title = e->windowTitle();
            focusOnShow = QApplication::focusWidget();
            shownEnd = e->fTIMEEND()->text();
            // 08:00 lies before the recorded start of 09:15, so saving is refused and the focus
            // moves to the end date.
            e->fTIMEEND()->setText("08:00");
            e->saveButton()->click();
            refusedKeptOpen = e->isVisible() && QApplication::focusWidget() == e->fDATEEND()->edit();
            e->fTIMEEND()->setText("10:30");
            QTest::keyClick(e->fTIMEEND(), Qt::Key_Return); // Enter saves
            // Closes the dialog if saving failed; otherwise the double click would never return
            // and the test would hang instead of failing.
            if (e->isVisible())
                e->reject();
        });
        const QModelIndex row = m_tab->rcpGrid()->model()->index(0, 0);
        const QPoint at = m_tab->rcpGrid()->visualRect(row).center();
        QTest::mouseClick(m_tab->rcpGrid()->viewport(), Qt::LeftButton, {}, at); // the press of the pair
        QTest::mouseDClick(m_tab->rcpGrid()->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(title, QString("Edytuj czas pracy"));
        QCOMPARE(focusOnShow, editor->fDATESTART()->edit());
        QCOMPARE(shownEnd, QString("10:00"));
        QVERIFY(refusedKeptOpen);
        // Exactly one message: the 08:00 attempt was refused, and the 10:30 one saved without a
        // word.
        QCOMPARE(m_msg->texts(),
                 QStringList{"Koniec pracy nie może być wcześniejszy niż jej początek. Popraw pole"});
        QCOMPARE(m_msg->calls[0].caption, QString("Uwaga"));
        // Times are stored as hour * 100 + minutes, so 10:30 is 1030. The query needs no condition
        // because this interval is the only row.
        QCOMPARE(db("SELECT TIMEEND FROM RCP").toInt(), 1030);
        QCOMPARE(m_tab->rcpGrid()->model()->index(0, 1).data().toString(), QString("16-12-2026 10:30"));
        QCOMPARE(m_tab->rcpGrid()->currentIndex().row(), 0);
    }

    // A corrected interval dated after today comes last in the list; the toggle still
    // follows the work going on and stops it.
    void toggleStopsWorkBeforeALaterInterval()
    {
        // The values are id, task, employee, start date and time, end date and time. Dates are
        // yyyymmdd numbers, so this is 30-12-2026 from 08:00 to 09:00.
        QVERIFY(m_tdb->exec({"INSERT INTO RCP VALUES (60, 5, 'E1', 20261230, 800, 20261230, 900)"}));
        openTask(5);
        QCOMPARE(m_tab->currentEmployee(), QString("E1"));
        QCOMPARE(m_tab->rcpStartStop()->text(), QString("Rozpocznij pracę ..."));
        Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(11, 0)));
        QTest::mouseClick(m_tab->rcpStartStop(), Qt::LeftButton);
        QCOMPARE(m_tab->rcpGrid()->model()->rowCount(), 2);
        // The new 11:00 interval took row 0 and pushed the later one to row 1. The last row is
        // thus a finished one, yet the caption must offer to stop work.
        QCOMPARE(m_tab->rcpGrid()->model()->index(1, 0).data().toString(), QString("30-12-2026 08:00"));
        QCOMPARE(m_tab->rcpStartStop()->text(), QString("Zakończ pracę ..."));
        Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(12, 0)));
        QTest::mouseClick(m_tab->rcpStartStop(), Qt::LeftButton);
        QCOMPARE(m_tab->rcpStartStop()->text(), QString("Rozpocznij pracę ..."));
        QCOMPARE(m_tab->rcpGrid()->model()->rowCount(), 2);
        QCOMPARE(m_tab->rcpGrid()->model()->index(0, 1).data().toString(), QString("16-12-2026 12:00"));
        // An end date of 0 marks work still going on; none may be left after the second click.
        QCOMPARE(db("SELECT COUNT(*) FROM RCP WHERE IDTASK=5 AND DATEEND=0").toInt(), 0);
        QVERIFY(m_msg->calls.isEmpty());
        QVERIFY(m_tdb->exec({"DELETE FROM RCP WHERE IDTASK=5"}));
    }

    // Saving 08:00-16:30 over 10:00-12:00 on another task asks first: "no" keeps the
    // editor open with nothing saved, "yes" saves.
    void editorAsksBeforeSavingAnOverlap()
    {
        // Interval 61 ends at 09:00, before 62 starts at 10:00. Moving its end to 16:30 makes it
        // cover 62, which belongs to another task but the same employee.
        QVERIFY(m_tdb->exec({"DELETE FROM RCP",
                             "INSERT INTO RCP VALUES (61, 3, 'E1', 20261216, 800, 20261216, 900)",
                             "INSERT INTO RCP VALUES (62, 5, 'E1', 20261216, 1000, 20261216, 1200)"}));
        openTask(3);
        QCOMPARE(m_tab->rcpGrid()->model()->rowCount(), 1);
        // The answers are used up in order: the first save gets "no", the second "yes".
        m_msg->answerAsk(false);
        m_msg->answerAsk(true);
        bool keptOpen = false;
        int endAfterNo = 0;
        onDialog<TfRCP>([&](TfRCP* e) {
            e->fTIMEEND()->setText("16:30");
            e->saveButton()->click();
            keptOpen = e->isVisible() && QApplication::focusWidget() == e->fDATESTART()->edit();
            // Read between the two saves, while the editor is still open; after the second save
            // the 900 would be gone.
            endAfterNo = db("SELECT TIMEEND FROM RCP WHERE IDRCP=61").toInt();
            e->saveButton()->click();
            if (e->isVisible())
                e->reject();
        });
        m_tab->rcpEditClick();
        QVERIFY(keptOpen);
        QCOMPARE(endAfterNo, 900);
        const QString question = "Ten czas pracy nakłada się na czas pracy nad zadaniem „Zbrojenie” z dnia "
                                 "16-12-2026, 10:00 - 12:00. Czy zapisać mimo to?";
        // The question comes twice, since a refusal is not remembered and the unchanged second
        // save is checked again.
        QCOMPARE(m_msg->texts(), (QStringList{question, question}));
        QCOMPARE(m_msg->calls[0].kind, QString("ask"));
        QCOMPARE(db("SELECT TIMEEND FROM RCP WHERE IDRCP=61").toInt(), 1630);
        QCOMPARE(m_tab->rcpGrid()->model()->index(0, 1).data().toString(), QString("16-12-2026 16:30"));
        QVERIFY(m_tdb->exec({"DELETE FROM RCP"}));
    }

    void goToTask_data()
    {
        // Each interval is the id of a task with work going on. A task of 0 means that the command
        // ends in the message; otherwise it is the task to be shown.
        QTest::addColumn<QStringList>("intervals");
        QTest::addColumn<bool>("filterFinished"); // hide finished tasks in the tree
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("task");
        QTest::newRow("none") << QStringList{} << false << "Obecnie nie pracujesz nad żadnym zadaniem" << 0;
        // Open work in an archived project counts as no work, so the message is the same as with
        // no intervals.
        QTest::newRow("archived only")
            << QStringList{"13"} << false << "Obecnie nie pracujesz nad żadnym zadaniem" << 0;
        QTest::newRow("hidden by a filter")
            << QStringList{"7"} << true << "Zadanie nad którym teraz pracujesz jest ukryte (wybrano filtr)"
            << 0;
        QTest::newRow("found") << QStringList{"5"} << false << "" << 5;
    }
    void goToTask()
    {
        QFETCH(QStringList, intervals);
        QFETCH(bool, filterFinished);
        QFETCH(QString, message);
        QFETCH(int, task);
        QVERIFY(m_tdb->exec({"DELETE FROM RCP"}));
        // End date and time 0 leave the work open. For "found" the row is (100, 5, 'E2', 20261216,
        // 800, 0, 0).
        for (int i = 0; i < intervals.size(); ++i)
            QVERIFY(m_tdb->exec({QString("INSERT INTO RCP VALUES (%1, %2, 'E2', 20261216, 800, 0, 0)")
                                     .arg(100 + i)
                                     .arg(intervals[i])}));
        TProjectFilterState filter;
        filter.filter.set(2, 3, filterFinished);
        ApplyTreeFilters(m_page->treePanel()->tree(), filter);
        // Leaves the task page, so that the command has to find its own way back to the task.
        m_organizer->main().ShowPage("start");
        pickEmployee("E2");
        QSignalSpy shown(m_organizer->worktime(), &TWorkTimeModule::taskShown);
        m_organizer->main().findChild<QAction*>("Przejdzdozadania1")->trigger();
        // wait() counts only signals emitted after it is called, so taskShown has to arrive from
        // the event loop once trigger() has returned. The message is likewise polled for, not
        // expected at once.
        if (task)
            QVERIFY(shown.wait());
        else
            QTRY_VERIFY(!m_msg->calls.isEmpty());
        QCOMPARE(m_msg->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        if (task) {
            QCOMPARE(m_page->currentKey(), task);
            QCOMPARE(tabs()->currentWidget(), m_tab);
            // Task 5 is assigned to E1, so E2 here shows that the tab follows the person picked
            // and not the task's employee.
            QCOMPARE(m_tab->currentEmployee(), QString("E2"));
            QCOMPARE(m_tab->rcpStartStop()->text(), QString("Zakończ pracę ..."));
        }
        // The tree is shared with the later tests, so the filter is set back to its default.
        ApplyTreeFilters(m_page->treePanel()->tree(), TProjectFilterState());
    }

    void pickingNobodyEndsSilently()
    {
        QVERIFY(m_organizer->main().findChild<QAction*>("Przejdzdozadania1")->isEnabled());
        onDialog<TfSelectEmployee>([](TfSelectEmployee* d) { d->cancelButton()->click(); });
        m_organizer->main().findChild<QAction*>("Przejdzdozadania1")->trigger();
        QVERIFY(m_msg->calls.isEmpty());
    }

    void userSeesOnlyHimselfOrNobody()
    {
        // Keep this test last: it replaces the administrator's login and deletes both the user and
        // employee E1, on whom the other tests rely.
        logIn("jan", "h1");
        m_organizer->main().ShowPage("Zadania");
        openTask(3);
        QCOMPARE(m_tab->fEMPLFORRCP()->count(), 1);
        QCOMPARE(m_tab->fEMPLFORRCP()->currentData().toString(), QString("E1"));
        QVERIFY(m_tab->rcpStartStop()->isVisible());
        QVERIFY(m_tab->rcpStartStop()->isEnabled());
        QVERIFY(!m_tab->rcpEdit()->isEnabled()); // corrections need ALLOWRCPMANUALEDIT as well
        // his employee row is gone: no buttons, the selector disabled
        QVERIFY(m_tdb->exec(
            {"DELETE FROM USERS WHERE LOGIN='jan'", "DELETE FROM EMPLOYEES WHERE IDEMPLOYEE='E1'"}));
        // The work-time tab is already current, and selecting it again would change nothing. Going
        // to the task tab and back makes it load the employees anew.
        tabs()->setCurrentWidget(m_page->details()->taskTab());
        tabs()->setCurrentWidget(m_tab);
        QCOMPARE(m_tab->fEMPLFORRCP()->count(), 0);
        QVERIFY(!m_tab->fEMPLFORRCP()->isEnabled());
        QVERIFY(!m_tab->rcpStartStop()->isVisible());
        QVERIFY(!m_tab->rcpEdit()->isVisible());
        QVERIFY(!m_tab->rcpDelete()->isVisible());
        QCOMPARE(m_tab->rcpGrid()->model()->rowCount(), 0);
        QVERIFY(m_msg->calls.isEmpty());
    }
};

// Supplies main() with a QApplication, which widgets require. The moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestWorkTimeWindows)
#include "tst_worktimewindows.moc"
