// The global schedule, the deadline check and the shared notepad on a real embedded
// database, with the clock fixed.
#include "Clock.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "DeadlineCheck.h"
#include "ErrorLog.h"
#include "GlobalSchedule.h"
#include "InstallationSettings.h"
#include "Notepad.h"
#include "ProjectTree.h"
#include "QuickReports.h"
#include "RecordFilters.h"
#include "RecordList.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TodoList.h"
#include "UserRightsFactory.h"

#include <QtTest>

#include <functional>
#include <limits>

// Needed for the filter tests: QTest::addColumn and QFETCH carry a column's value through Qt's
// meta-type system, so the struct has to be known there.
Q_DECLARE_METATYPE(TGlobalTermsFilterInput)

namespace
{
// Plays the user in the term dialog. Each Execute takes the next queued step, lets it change the
// record and returns the step's answer. With no step left it answers false, as a cancelled dialog
// would, so a test must queue one step for each dialog it expects to be accepted.
class ScriptedTerm : public TRecordDialog
{
public:
    // The bool a step returns becomes the result of Execute, so a step can also change the record
    // and still refuse.
    QList<std::function<bool(TRecord*)>> steps;
    QList<TDialogMode> modes;
    QList<TRecord> shown;
    bool Execute(TRecord* rec, TDialogMode mode) override
    {
        modes << mode;
        // Copied before the step runs, so shown holds the record as the caller passed it in and
        // not what the step made of it.
        shown << *rec;
        // View mode leaves the queue alone. A test can therefore queue an editing step without
        // knowing the mode, and the record stays unchanged when the term may only be looked at.
        if (mode == TDialogMode::View || steps.isEmpty())
            return false;
        return steps.takeFirst()(rec);
    }
};

// The to-do counterpart of ScriptedTerm. Its steps return nothing, so a queued step counts as
// saved. Only an empty queue makes Execute answer false.
class ScriptedTodo : public TTodoDialog
{
public:
    QList<std::function<void(TTodoRecord*)>> steps; // each saves what it leaves in the record
    QList<TTodoRecord> shown;
    bool Execute(TTodoRecord* rec) override
    {
        shown << *rec;
        if (steps.isEmpty())
            return false;
        steps.takeFirst()(rec);
        return true;
    }
};

// Reads one column of the loaded rows from top to bottom, so comparing the result checks the row
// order as well as the contents. With display set it takes the text shown to the user instead of
// the stored value: an ASSIGNEDTO of 1 then reads "Grupa zadań".
QStringList column(const TDataSet& ds, const QString& name, bool display = false)
{
    QStringList r;
    const int c = ds.FieldIndex(name);
    for (int row = 0; row < ds.RecordCount(); ++row)
        r << (display ? ds.displayText(row, c) : ds.value(row, c).toString());
    return r;
}
} // namespace

// One database serves the whole run, while each test and each data row gets its own connection
// object in m_db. Tests change rows behind the program's back through m_tdb and read the outcome
// back the same way, so a check does not depend on what the tested object has in memory. Whatever
// cleanup() does not restore, the test that changed it has to put back.
class TestOrganizer : public QObject
{
    Q_OBJECT
    TestEnv* m_env = nullptr;
    // Owned from initTestCase() to cleanupTestCase(). Being separate from m_db, it still works
    // after a test has closed m_db.
    TestDatabase* m_tdb = nullptr;
    TmyDataBase* m_db = nullptr;

    // A failing statement marks the test as failed, but QVERIFY2 returns only from this helper, so
    // the caller goes on with its next line.
    void exec(const QStringList& sql)
    {
        QString err;
        QVERIFY2(m_tdb->exec(sql, &err), qPrintable(err));
    }

private slots:
    void initTestCase()
    {
        // The separator is global state. The date texts the tests type in and the ones they
        // expect, such as 12-03-2024, rely on it, so it is set before anything else.
        SetDateSeparator(u'-');
        m_env = new TestEnv;
        m_tdb = new TestDatabase;
        QVERIFY2(m_tdb->ok(), qPrintable(m_tdb->error()));
        // These rows stay for the whole run. The terms inserted by init() and the items added by
        // single tests refer to their keys, for instance dictionary entry 502 or group 110, so a
        // changed key here has to be followed through the tests.
        QStringList seed{
            "INSERT INTO DICTIONARY VALUES (502, 'TERMT', 'Odbiór', '', '')",
            "INSERT INTO DICTIONARY VALUES (503, 'TERMT', 'Przegląd', '', '')",
            "INSERT INTO DICTIONARY VALUES (504, 'NOTET', 'Telefon', '', '')",
            "INSERT INTO DICTIONARY VALUES (505, 'MEETT', 'Narada', '', '')",
            "INSERT INTO DICTIONARY VALUES (506, 'TODOT', 'Zakupy', '', '')",
            "INSERT INTO DICTIONARY VALUES (507, 'PRIOR', 'Pilne', '', '')",
            "INSERT INTO DICTIONARY VALUES (601, 'RIGGR', 'Pełne', '', '')",
            "INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1', 'Jan', 'Kowalski', "
            "'N')",
            "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('jan', 'E1', 'tajne1', 'T')",
            // jan is a member of project 100 only
            "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (100, 'E1', 601)",
            "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, DEATHLINE) VALUES (100, 'Alfa', 2, 0)",
            "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, DEATHLINE) VALUES (300, 'Beta', 2, 0)",
            "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (110, 100, 'Grupa', 2)",
            "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, DEATHLINE) VALUES "
            "(111, 110, 100, 'Zadanie', 2, 0)",
            "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (310, 300, 'Obca', 2)"};
        // The rights hang on group 601, the one named in jan's membership of project 100. Project
        // 300 has no membership row for him, which gives the rights tests an element he must not
        // edit.
        for (int a : {6,  7,  8,  9,  15, 16, 17, 18, 20, 21, 22, 23, 24, 25,
                      27, 28, 29, 30, 31, 34, 35, 36, 37, 39, 40, 41, 42})
            seed << QStringLiteral("INSERT INTO RIGHTSGROUPS (IDDICRIGHTSGROUPS, ACTIONID) VALUES (601, %1)")
                        .arg(a);
        exec(seed);
    }
    void cleanupTestCase()
    {
        // Deleted in the reverse order of their creation, so the environment outlives the database
        // that was made inside it.
        delete m_tdb;
        delete m_env;
    }
    // Runs before every test function and again before every data row. A new TmyDataBase each time
    // keeps state held in the object, such as the GlobalNotes slots, from reaching the next row.
    void init()
    {
        m_db = new TmyDataBase;
        QVERIFY(m_db->OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        // The lists are registered as soon as the connection is open, before a test builds a
        // TRecordList or a TGlobalSchedule on it.
        RegisterRecordLists(*m_db);
        TGlobalSchedule::RegisterLists(*m_db);
        // terms on three levels, one of a task that is gone
        exec({"INSERT INTO SCHEDULER (IDTERM, IDPROJECT, NAME, TERMDATE, IDDICTERMTYPE, BODY, DONE, "
              "ASSIGNEDTO) "
              "VALUES (1, 100, 'Start', 20240305, 502, 'b1', 'T', 0)",
              "INSERT INTO SCHEDULER (IDTERM, IDPROJECT, NAME, TERMDATE, IDDICTERMTYPE, BODY, DONE, "
              "ASSIGNEDTO) "
              "VALUES (2, 110, 'Odbiór grupy', 20240310, 503, 'b2', 'N', 1)",
              "INSERT INTO SCHEDULER (IDTERM, IDPROJECT, NAME, TERMDATE, IDDICTERMTYPE, BODY, DONE, "
              "ASSIGNEDTO) "
              "VALUES (3, 111, 'Koniec', 20240315, 502, 'b3', 'T', 2)",
              "INSERT INTO SCHEDULER (IDTERM, IDPROJECT, NAME, TERMDATE, IDDICTERMTYPE, BODY, DONE, "
              "ASSIGNEDTO) "
              "VALUES (4, 999, 'Sierota', 20240312, 502, 'b4', 'T', 2)",
              "INSERT INTO SCHEDULER (IDTERM, IDPROJECT, NAME, TERMDATE, IDDICTERMTYPE, BODY, DONE, "
              "ASSIGNEDTO) "
              "VALUES (5, 310, 'Cudzy', 20240320, 502, 'b5', 'T', 1)"});
    }
    // Runs after a failed test too, so rows and clock are restored even when a check returned
    // early.
    void cleanup()
    {
        // The connection goes first, so it is no longer open while the rows are deleted through
        // m_tdb.
        delete m_db;
        m_db = nullptr;
        Clock::reset();
        // Puts deadlines and statuses back to the seeded values. TASKS.IDEMPLOYEE is not among
        // them, so a test that depends on a task's owner sets it itself before it starts.
        exec({"DELETE FROM SCHEDULER", "DELETE FROM NOTES", "DELETE FROM MEETINGS",
              "DELETE FROM PROGRESSREPORTS", "DELETE FROM TODO", "DELETE FROM GLOBALNOTES",
              "DELETE FROM EMPLOYEES WHERE IDEMPLOYEE='E2'", "UPDATE PROJECTS SET DEATHLINE=0, STATUS=2",
              "UPDATE TASKS SET DEATHLINE=0, STATUS=2"});
    }

    // ------------------------------------------------------------ global schedule

    void scheduleFilter_data()
    {
        // The expected keys are listed by term date, the order in which the schedule opens. The
        // active column tells whether the filter narrows anything at all, which is a separate
        // question from how many rows come back.
        QTest::addColumn<TGlobalTermsFilterInput>("input");
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<bool>("active");
        const TGlobalTermsFilterInput none;
        QTest::newRow("nothing set, deleted task's term gone")
            << none << QStringList{"1", "2", "3", "5"} << false;
        // One variable is reused for the rows: newRow copies it as it stands, and assigning none
        // starts again from an empty filter. Where that assignment is missing, the earlier setting
        // is meant to carry over.
        TGlobalTermsFilterInput i = none;
        i.hideInactive = true;
        QTest::newRow("hide inactive") << i << QStringList{"1", "3", "5"} << true;
        i = none;
        // The lower bound is inclusive: term 2 is dated 20240310 and stays, while term 1 of
        // 20240305 drops out.
        i.dateFrom = QStringLiteral("10-03-2024");
        QTest::newRow("from") << i << QStringList{"2", "3", "5"} << true;
        // dateFrom is still set from the row before. The upper bound is inclusive as well, so term
        // 3 of 20240315 stays and term 5 of 20240320 goes.
        i.dateTo = QStringLiteral("15-03-2024");
        QTest::newRow("from and to") << i << QStringList{"2", "3"} << true;
        i = none;
        // An untouched date mask contains only separators and spaces. It has to count as no bound
        // and must not make the filter active.
        i.dateTo = QStringLiteral("  -  -    ");
        QTest::newRow("empty date text") << i << QStringList{"1", "2", "3", "5"} << false;
        i = none;
        // The filter's level is one higher than the stored ASSIGNEDTO, so 3 selects the rows
        // holding 2. Term 4 holds 2 as well, yet stays out because its task does not exist.
        i.level = 3;
        QTest::newRow("only tasks") << i << QStringList{"3"} << true;
        i.level = 2;
        QTest::newRow("only groups") << i << QStringList{"2", "5"} << true;
        i.level = 1;
        QTest::newRow("only projects") << i << QStringList{"1"} << true;
        i = none;
        i.termType = 503;
        QTest::newRow("term type") << i << QStringList{"2"} << true;
        // A cleared choice arrives as -1. It must mean "any type" and not be searched for as a
        // key, which would leave the list empty.
        i.termType = -1;
        QTest::newRow("cleared term type") << i << QStringList{"1", "2", "3", "5"} << false;
        i = none;
        // Text that cannot be read as a date is dropped instead of being passed on, so all four
        // terms remain and the filter stays inactive.
        i.dateFrom = QStringLiteral("1' OR 1=1");
        QTest::newRow("no date is no bound") << i << QStringList{"1", "2", "3", "5"} << false;
    }
    // Sends the raw input through GlobalTermsFilterFrom and compares both the rows and the filter
    // read back from the schedule. The last check looks for "2024" in the statement: since every
    // date used here is in that year, a date written into the SQL text instead of being bound
    // would show up.
    void scheduleFilter()
    {
        QFETCH(TGlobalTermsFilterInput, input);
        QFETCH(QStringList, terms);
        QFETCH(bool, active);
        TGlobalSchedule s(*m_db);
        s.setFilter(GlobalTermsFilterFrom(input));
        QVERIFY(s.Refresh());
        QCOMPARE(column(*s.list(), "IDTERM"), terms);
        QCOMPARE(s.filter().active(), active);
        QCOMPARE(s.filter(), GlobalTermsFilterFrom(input));
        // the values never enter the text
        QVERIFY(!s.list()->SQLText().contains(QLatin1String("2024")));
    }

    // The names are built for display only, so both columns are read with the display flag. Term 3
    // hangs on task 111, and its text is put together from project, group and task: "Alfa -> Grupa
    // -> Zadanie".
    void elementNames()
    {
        TGlobalSchedule s(*m_db);
        QVERIFY(s.Refresh());
        QCOMPARE(column(*s.list(), "PNAME", true),
                 (QStringList{"Alfa", "Alfa -> Grupa", "Alfa -> Grupa -> Zadanie", "Beta -> Obca"}));
        QCOMPARE(column(*s.list(), "ASSIGNEDTO", true),
                 (QStringList{"Projekt", "Grupa zadań", "Zadanie", "Grupa zadań"}));
        // Takes effect without another Refresh: the same loaded rows now show just the element's
        // own name, so term 3 changes to "Zadanie".
        s.setFullNames(false);
        QCOMPARE(column(*s.list(), "PNAME", true), (QStringList{"Alfa", "Grupa", "Zadanie", "Obca"}));
    }

    // Clicks are replayed in order on a freshly loaded schedule. A click on the column already
    // sorted by turns the direction; a click on another column keeps the current direction.
    void sortByTitle_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("terms");
        QTest::newRow("start: date ascending") << QStringList{} << QStringList{"1", "2", "3", "5"};
        // The schedule opens sorted by date, so the very first click on TERMDATE already counts as
        // a repeat and turns it to descending.
        QTest::newRow("date again: descending") << QStringList{"TERMDATE"} << QStringList{"5", "3", "2", "1"};
        // by project, group and task name, each in the same direction (empty names first)
        QTest::newRow("element ascending") << QStringList{"PNAME"} << QStringList{"3", "2", "5", "1"};
        // The order fits keys in which a row fills only the name of its own level. Ascending, term
        // 3 has neither project nor group name and comes first, then the groups Grupa (2) and Obca
        // (5), then project Alfa (1). The second click reverses all the keys together, giving 1,
        // 5, 2, 3.
        QTest::newRow("element descending")
            << QStringList{"PNAME", "PNAME"} << QStringList{"1", "5", "2", "3"};
        // The second click on PNAME left the direction descending and SNAME takes it over: Start,
        // Odbiór grupy, Koniec, Cudzy, which are terms 1, 2, 3 and 5.
        QTest::newRow("name keeps direction")
            << QStringList{"PNAME", "PNAME", "SNAME"} << QStringList{"1", "2", "3", "5"};
    }
    void sortByTitle()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, terms);
        TGlobalSchedule s(*m_db);
        QVERIFY(s.Refresh());
        // No Refresh follows the clicks, so SortByTitle has to reload the rows itself for the
        // comparison below to hold.
        for (const QString& c : clicks)
            QVERIFY(s.SortByTitle(c));
        QCOMPARE(column(*s.list(), "IDTERM"), terms);
        if (!clicks.isEmpty())
            QCOMPARE(s.sortField(), clicks.last());
        // names sort in the Polish alphabet, dates as numbers
        const QString sortLine = s.list()->SQL.value(37);
        // With no clicks the index is -1 and value() returns an empty string, so the start case
        // takes the else branch. There a collation is allowed only if SNAME was clicked, because
        // dates are compared as numbers. sortLine is picked by its position in the statement:
        // adding or removing a line ahead of it in the schedule's query means changing the index
        // 37.
        if (clicks.value(clicks.size() - 1) == QLatin1String("PNAME"))
            QVERIFY2(sortLine.startsWith(QLatin1String("PNAME COLLATE PL_PL ")) &&
                         sortLine.endsWith(QLatin1String(",TNAME COLLATE PL_PL")),
                     qPrintable(sortLine));
        else
            QVERIFY2(!sortLine.contains(QLatin1String("COLLATE")) || clicks.contains(QLatin1String("SNAME")),
                     qPrintable(sortLine));
    }

    // Two conditions have to hold together: the right to the page, and a right in the project the
    // term belongs to. Term 3 lies under project 100, where jan is a member; term 5 lies under
    // group 310 of project 300, where he is not. The last row takes the page right away from a
    // term he could otherwise edit.
    void rightsByTermNode_data()
    {
        QTest::addColumn<int>("term");
        QTest::addColumn<bool>("pageRight");
        QTest::addColumn<bool>("mayEdit");
        QTest::newRow("task term of a member's project") << 3 << true << true;
        QTest::newRow("group term of another project") << 5 << true << false;
        QTest::newRow("without the page right") << 3 << false << false;
    }
    // Follows the decision from the rights to the stored row: MayEdit judges the node,
    // RunOnCurrent turns its answer into the dialog mode, and the database shows whether the
    // change got through.
    void rightsByTermNode()
    {
        QFETCH(int, term);
        QFETCH(bool, pageRight);
        QFETCH(bool, mayEdit);
        ScriptedMessenger messenger;
        TUserRightsFactory rights(*m_db);
        QVERIFY(rights.LogIn(QStringLiteral("jan"), QStringLiteral("tajne1")));
        // Memberships belong to the logged-in user, so they are loaded after LogIn and before
        // MayEdit is asked.
        rights.LoadMemberships();
        TGlobalSchedule s(*m_db);
        QVERIFY(s.Refresh());
        // CurrentNode and RunOnCurrent both work on the row the list stands on, so the term has to
        // be located first.
        QVERIFY(s.list()->Locate(QStringLiteral("IDTERM"), term));
        const TTermNode node = s.CurrentNode();
        QCOMPARE(node.termKey, term);
        const bool may = TGlobalSchedule::MayEdit(rights, node, pageRight);
        QCOMPARE(may, mayEdit);
        ScriptedTerm dlg;
        // Queued in both cases. When the dialog opens in View mode the step is never taken, and
        // the name in the database must stay as it was.
        dlg.steps << [](TRecord* r) {
            r->name = QStringLiteral("Zmieniony");
            return true;
        };
        s.RunOnCurrent(TTermAction::Edit, dlg, may);
        QCOMPARE(dlg.modes.value(0), mayEdit ? TDialogMode::Edit : TDialogMode::View);
        // Compares two truths: the name was changed exactly when editing was allowed. This catches
        // a refused change that was written anyway as well as an allowed one that was lost.
        QCOMPARE(m_tdb->scalar(QStringLiteral("SELECT NAME FROM SCHEDULER WHERE IDTERM=%1").arg(term))
                         .toString() == QLatin1String("Zmieniony"),
                 mayEdit);
        if (mayEdit)
            QCOMPARE(s.CurrentNode().termKey, term); // back on the term after the refresh
    }

    // The tab and the global schedule use the same kind of record on the same connection. Term 2
    // is hidden by the tab's filter, yet the schedule must be able to open it, and the tab's
    // filter must be on again afterwards, whether the action succeeded or not.
    void nodeListRestored()
    {
        // the tab shows project 100's active terms; an inactive group term is edited globally
        SetRecordFilter(*m_db, TRecordKind::Terms, true);
        TRecordList tab(*m_db, TRecordKind::Terms);
        tab.SetNode(100, 0);
        QVERIFY(tab.Refresh());
        TGlobalSchedule s(*m_db);
        QVERIFY(s.Refresh());
        // The schedule has its own filter, so term 2 is in its list although the filter for terms
        // is switched on for the tab.
        QVERIFY(s.list()->Locate(QStringLiteral("IDTERM"), 2));
        ScriptedTerm dlg;
        dlg.steps << [](TRecord*) { return true; };
        // Counts how often the callback runs; a successful edit has to call it exactly once.
        int reloads = 0;
        QVERIFY(s.RunOnCurrent(TTermAction::Edit, dlg, true, [&] {
            ++reloads;
            QVERIFY(RecordFilterOn(*m_db, TRecordKind::Terms)); // back before the tab re-reads
            tab.Refresh();
        }));
        // Proves that the dialog received the record of term 2 itself, which the filtered tab
        // could not have supplied.
        QCOMPARE(dlg.shown.value(0).name, QStringLiteral("Odbiór grupy"));
        QCOMPARE(reloads, 1);
        // The tab is still on project 100 itself, where term 1 is the only one. Had its node been
        // left on group 110, this read would show other rows.
        QCOMPARE(column(*tab.list(), "IDTERM"), QStringList{"1"});
        // a delete of a term the list cannot find changes nothing, and the clause still comes back
        exec({"DELETE FROM SCHEDULER WHERE IDTERM=3"});
        // The row was deleted behind the schedule's back and its list has not been read again, so
        // Locate still finds term 3. The delete that follows then has nothing to work on.
        QVERIFY(s.list()->Locate(QStringLiteral("IDTERM"), 3));
        QVERIFY(!s.RunOnCurrent(TTermAction::Delete, dlg, true));
        QVERIFY(RecordFilterOn(*m_db, TRecordKind::Terms));
        // a delete that runs
        QVERIFY(s.list()->Locate(QStringLiteral("IDTERM"), 1));
        // No scripted step is left by now, so an accepted dialog cannot be what makes this delete
        // succeed. Afterwards term 1 is gone, and term 3 has left the list too, because the rows
        // were read again.
        QVERIFY(s.RunOnCurrent(TTermAction::Delete, dlg, true));
        QCOMPARE(column(*s.list(), "IDTERM"), (QStringList{"2", "5"}));
    }

    // ------------------------------------------------------------ deadline check

    void dueWindow_data()
    {
        // Dates are numbers in the form yyyymmdd. The window runs from today minus after to today
        // plus ahead, both ends included, and an after of 0 means there is no lower end.
        QTest::addColumn<int>("today");
        QTest::addColumn<int>("ahead");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("date");
        QTest::addColumn<bool>("due");
        // 10 March plus 7 days is 17 March, the last day that counts; the next row is one day past
        // it.
        QTest::newRow("17 March due") << 20240310 << 7 << 0 << 20240317 << true;
        QTest::newRow("18 March not") << 20240310 << 7 << 0 << 20240318 << false;
        // With after at 0, an item a whole year overdue is still reported.
        QTest::newRow("last year still") << 20240310 << 7 << 0 << 20230310 << true;
        // A stored 0 means no deadline. It is smaller than any date, so without a rule of its own
        // it would pass as long overdue whenever the window has no lower end.
        QTest::newRow("no date never") << 20240310 << 7 << 0 << 0 << false;
        // 10 March minus 3 days is 7 March, the first day inside; 6 March is already too old.
        QTest::newRow("after 3: 7 March") << 20240310 << 7 << 3 << 20240307 << true;
        QTest::newRow("after 3: 6 March not") << 20240310 << 7 << 3 << 20240306 << false;
        // Days are counted on the calendar and not on the number: 28 January plus 7 is 4 February,
        // whereas adding 7 to 20240128 would give 20240135.
        QTest::newRow("month end") << 20240128 << 7 << 0 << 20240204 << true;
        QTest::newRow("month end, one more") << 20240128 << 7 << 0 << 20240205 << false;
        QTest::newRow("year end") << 20231228 << 7 << 0 << 20240104 << true;
        // Counting back has to cross the year as well: 2 January minus 3 days is 30 December 2023.
        QTest::newRow("year start backwards") << 20240102 << 7 << 3 << 20231230 << true;
        QTest::newRow("year start backwards, out") << 20240102 << 7 << 3 << 20231229 << false;
        QTest::newRow("leap day") << 20240225 << 4 << 0 << 20240229 << true;
        // A negative ahead moves the end of the window into the past: 10 March minus 2 is 8 March,
        // so items of yesterday and today are not reported yet.
        QTest::newRow("negative ahead") << 20240310 << -2 << 0 << 20240308 << true;
        QTest::newRow("negative ahead, today out") << 20240310 << -2 << 0 << 20240309 << false;
    }
    void dueWindow()
    {
        QFETCH(int, today);
        QFETCH(int, ahead);
        QFETCH(int, after);
        QFETCH(int, date);
        QFETCH(bool, due);
        QCOMPARE(DueWindow(today, ahead, after).contains(date), due);
    }

    // Prepares due items for all seven categories and compares the whole text. Each entry ends
    // with an empty line and a separator, and the categories follow one another in a fixed order.
    void deadlineOutput()
    {
        // Today becomes 10 March 2024, which decides what is due: the to-do item of 14 March is,
        // term 3 moved to 18 March is not. cleanup() releases the clock.
        Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
        // DONE reads differently by kind. A note with 'N' is still open and is reported, so note
        // 21 appears and note 22 with 'T' does not. For terms it is 'T' that marks an active one.
        exec({"UPDATE PROJECTS SET DEATHLINE=20240312 WHERE IDPROJECT=100",
              "UPDATE TASKS SET DEATHLINE=20240311, IDEMPLOYEE='E1' WHERE IDTASK=111",
              "INSERT INTO NOTES (IDNOTE, IDPROJECT, IDDICNOTETYPE, NOTEDATE, NAME, BODY, DONE, ASSIGNEDTO) "
              "VALUES "
              "(21, 110, 504, 20240309, 'Zadzwoń', 'do klienta', 'N', 1)",
              "INSERT INTO NOTES (IDNOTE, IDPROJECT, IDDICNOTETYPE, NOTEDATE, NAME, BODY, DONE, ASSIGNEDTO) "
              "VALUES "
              "(22, 110, 504, 20240309, 'Przeczytana', '', 'T', 1)",
              "INSERT INTO MEETINGS (IDMEETING, IDPROJECT, NAME, MEETINGDATE, MEETINGTIME, PLANNEDDURATION, "
              "IDDICMEETTYPE, BODY, DONE, ASSIGNEDTO) VALUES (31, 100, 'Narada', 20240311, 0, 'około 2 h', "
              "505, "
              "'sala', 'N', 0)",
              "INSERT INTO PROGRESSREPORTS (IDPROGRESS, IDPROJECT, MILESTONEDATE, MILESTONETERM, LP, "
              "MILESTONE, BODY, "
              "REACHED, ASSIGNEDTO) VALUES (41, 111, 0, 20240313, 1, 'Etap 1', 'opis', 'N', 2)",
              "INSERT INTO TODO (IDTODO, IDDICTODOTYPE, LP, IDEMPLOYEE, IDDICPRIORITY, TODONAME, DEADLINE, "
              "EFFORT, "
              "DONE) VALUES (51, 506, 1, 'E1', 507, 'Kupić papier', 20240314, '', '')"});
        TDeadlineCheck check(*m_db);
        // Counts the calls of the rebuild callback. One Run must rebuild the tree once, however
        // many categories it goes through.
        int rebuilt = 0;
        // the tree hides project 300 and what is under it
        check.setTree([&] { ++rebuilt; }, [](int key) { return key != 300 && key != 310; });
        // Closes every entry in the output; the length is part of the expected text.
        const QString sep(51, u'-');
        // Within a category the order matters too: term 2 of 10 March stands before term 1 of 5
        // March. The meeting's stored time of 0 is printed as 00:00, and the names use the full
        // path because fullNames has not been switched off yet.
        const QStringList expected{"Termin projektu na dzień: 12-03-2024",
                                   "Nazwa projektu: Alfa",
                                   "",
                                   sep,
                                   "Termin zadania na dzień: 11-03-2024",
                                   "Nazwa zadania: Zadanie",
                                   "Zadanie przypisane do: Kowalski Jan (E1)",
                                   "",
                                   sep,
                                   "Notatka na dzień: 09-03-2024",
                                   "Tytuł: Zadzwoń",
                                   "Rodzaj: Telefon",
                                   "Przypisana do: Grupa zadań: Alfa -> Grupa",
                                   "Treść: do klienta",
                                   "",
                                   sep,
                                   "Termin na dzień: 10-03-2024",
                                   "Tytuł: Odbiór grupy",
                                   "Rodzaj: Przegląd",
                                   "Przypisany do: Grupa zadań: Alfa -> Grupa",
                                   "Treść: b2",
                                   "",
                                   sep,
                                   "Termin na dzień: 05-03-2024",
                                   "Tytuł: Start",
                                   "Rodzaj: Odbiór",
                                   "Przypisany do: Projekt: Alfa",
                                   "Treść: b1",
                                   "",
                                   sep,
                                   "Termin realizacji sprawy na dzień: 14-03-2024",
                                   "Rodzaj sprawy: Zakupy",
                                   "Priorytet: Pilne",
                                   "Opis: Kupić papier",
                                   "",
                                   sep,
                                   "Spotkanie w dniu: 11-03-2024 00:00",
                                   "Planowany czas trwania: około 2 h",
                                   "Tytuł: Narada",
                                   "Rodzaj: Narada",
                                   "Przypisana do: Projekt: Alfa",
                                   "Treść: sala",
                                   "",
                                   sep,
                                   "Postęp zaplanowany na dzień: 13-03-2024",
                                   "Nazwa etapu: Etap 1",
                                   "Przypisana do: Zadanie: Alfa -> Grupa -> Zadanie",
                                   "Treść: opis",
                                   "",
                                   sep};
        // terms: 2 is inactive ('N') so only 1 and 3; make 2 active and 3 outside the window
        exec({"UPDATE SCHEDULER SET DONE='T' WHERE IDTERM=2",
              "UPDATE SCHEDULER SET TERMDATE=20240318 WHERE IDTERM=3"});
        const QStringList out = check.Run(QStringLiteral("E1"));
        QCOMPARE(rebuilt, 1);
        // Runs to the longer of the two lists and reads with value(), which gives an empty string
        // past the end. A mismatch is thus reported at the first differing line instead of as two
        // long lists.
        for (int i = 0; i < qMax(out.size(), expected.size()); ++i)
            QCOMPARE(out.value(i), expected.value(i));
        // One query for each category; names of elements and owners must not cost further ones.
        QCOMPARE(check.queriesRun(), 7);

        // the built-in administrator gets no to-do items; categories switched off are left out
        TDeadlineSettings settings;
        // The positions follow the order of the output, so this leaves tasks (index 1) and to-do
        // items (index 4) switched on.
        settings.categories = {false, true, false, false, true, false, false};
        settings.fullNames = false;
        check.setSettings(settings);
        QCOMPARE(check.Run(QString()), expected.mid(4, 5));
        QCOMPARE(check.queriesRun(), 1);
        // a finished task is never reported
        exec({"UPDATE TASKS SET STATUS=3"});
        QVERIFY(check.Run(QString()).isEmpty());
    }

    // At log-in no tree has read its rows: the check then tests each row by the rule a
    // tree built now would apply. Both ways must keep the same rows.
    void deadlineMembershipMatchesTree_data()
    {
        // Each case pairs a user with a tree filter, since both decide what the tree contains. An
        // entry such as 12 stands for level 1 and status 2, and 1 for level 0 and status 1.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QList<int>>("hidden"); // level * 10 + status hidden by the filter
        QTest::newRow("administrator") << "admin" << QList<int>{};
        QTest::newRow("administrator, active groups hidden") << "admin" << QList<int>{12};
        QTest::newRow("administrator, prepared projects hidden") << "admin" << QList<int>{1};
        QTest::newRow("member") << "jan" << QList<int>{};
        QTest::newRow("member, active tasks hidden") << "jan" << QList<int>{22};
    }
    // Builds one tree and runs two checks on the same rows. One asks the tree for each key, the
    // other applies the rule taken from tree.Membership(). The test does not spell out the right
    // rows; it demands that both ways agree, so a change to one way has to be made in the other as
    // well.
    void deadlineMembershipMatchesTree()
    {
        QFETCH(QString, login);
        QFETCH(QList<int>, hidden);
        Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
        // cleanup() leaves projects, groups and tasks in place, so the extra ones are removed
        // here. The guard also runs when a check returns early, and being declared before the tree
        // and the rights it runs after they are destroyed.
        auto dropExtra = qScopeGuard([this] {
            exec({"DELETE FROM TASKS WHERE IDTASK IN (112, 113, 411, 511)",
                  "DELETE FROM MASTERTASKS WHERE IDMASTERTASK IN (410, 510)",
                  "DELETE FROM PROJECTS WHERE IDPROJECT IN (400, 500)"});
        });
        // Each row separates two conditions that otherwise coincide. Task 511, for example, is
        // assigned to E1, but lies in project 500, where he is no member.
        QStringList sql{
            // an unassigned and another's task beside jan's; an archived and a prepared project
            "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, DEATHLINE) VALUES "
            "(112, 110, 100, 'Wolne', 2, 20240311)",
            "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, DEATHLINE, IDEMPLOYEE) VALUES "
            "(113, 110, 100, 'Cudze', 2, 20240311, 'E9')",
            "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, DEATHLINE, ISARCHIVED) VALUES (400, 'Stary', 2, "
            "20240311, 'T')",
            "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (410, 400, 'G4', 2)",
            "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, DEATHLINE) VALUES "
            "(411, 410, 400, 'Z4', 2, 20240311)",
            "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, DEATHLINE) VALUES (500, 'Plan', 1, 0)",
            "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (510, 500, 'G5', 2)",
            "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, DEATHLINE, IDEMPLOYEE) VALUES "
            "(511, 510, 500, 'Z5', 2, 20240311, 'E1')",
            "UPDATE PROJECTS SET DEATHLINE=20240312 WHERE IDPROJECT IN (100, 300)",
            "UPDATE TASKS SET DEATHLINE=20240311, IDEMPLOYEE='E1' WHERE IDTASK=111"};
        // a note on every element, and one on an element that is gone
        int note = 60;
        // Gives 14 notes with keys 61 to 74. The level comes from the key's digits: 300 divides by
        // 100 and gets 0, 310 ends in 0 and gets 1, 411 gets 2. The element's key is part of the
        // note's name, so a differing line tells which element caused it.
        for (int key : {100, 110, 111, 112, 113, 300, 310, 400, 410, 411, 500, 510, 511, 999})
            sql << QStringLiteral(
                       "INSERT INTO NOTES (IDNOTE, IDPROJECT, NOTEDATE, NAME, BODY, DONE, ASSIGNEDTO) "
                       "VALUES (%1, %2, 20240309, 'n%2', '', 'N', %3)")
                       .arg(++note)
                       .arg(key)
                       .arg(key % 100 == 0  ? 0
                            : key % 10 == 0 ? 1
                                            : 2);
        exec(sql);

        ScriptedMessenger messenger;
        TUserRightsFactory rights(*m_db);
        QVERIFY(rights.LogIn(login, login == QLatin1String("admin") ? InitialAdminPassword() : "tajne1"));
        // The tree is built from these rights, so memberships and global parameters have to be
        // loaded before it is created.
        rights.LoadMemberships();
        rights.LoadGlobalParams();
        TProjectTree tree(*m_db, rights);
        // Set before Rebuild, so that the tree is built with the filter already applied. An entry
        // of 22 becomes level 2 and status 2, hiding the active tasks.
        for (int h : hidden)
            tree.statusFilter().set(h / 10, h % 10, true);
        QVERIFY(tree.Rebuild());

        TDeadlineSettings settings;
        // Only projects, tasks and notes are compared; the extra rows above were made for these
        // three.
        settings.categories = {true, true, true, false, false, false, false};
        TDeadlineCheck byTree(*m_db);
        byTree.setSettings(settings);
        // The rebuild callback is left empty because the tree has just been built, so Run has to
        // cope with there being none.
        byTree.setTree({}, [&tree](int key) { return tree.ContainsKey(key); });
        TDeadlineCheck byRule(*m_db);
        byRule.setSettings(settings);
        byRule.setMembership(tree.Membership());
        const QStringList expected = byTree.Run(QString());
        // Two empty results would also be equal, so this keeps the comparison below from passing
        // without having compared anything.
        QVERIFY(expected.size() >= 8); // something is shown in every case
        QCOMPARE(byRule.Run(QString()), expected);
        // A failing query raises a message, so silence here shows that every category was really
        // read.
        QVERIFY(messenger.calls.isEmpty());
    }

    // An error in one category must not cost the others: the project's entry has to come out
    // although the tasks cannot be read.
    void failingCategorySkipped()
    {
        Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
        exec({"UPDATE PROJECTS SET DEATHLINE=20240312 WHERE IDPROJECT=100"});
        ScriptedMessenger messenger;
        TDeadlineCheck check(*m_db);
        TDeadlineSettings settings;
        settings.categories = {true, true, false, false, false, false, false};
        check.setSettings(settings);
        // a renamed column makes the tasks' query fail
        exec({"ALTER TABLE TASKS ALTER COLUMN DEATHLINE TO DEATHLINE2"});
        const QStringList out = check.Run(QString());
        // Renamed back before the first check that could return early. Otherwise a failure would
        // leave the table without the column that cleanup() and the later tests use.
        exec({"ALTER TABLE TASKS ALTER COLUMN DEATHLINE2 TO DEATHLINE"});
        QCOMPARE(out.value(1), QStringLiteral("Nazwa projektu: Alfa"));
        // The four lines are the project's entry alone; the failed category leaves neither a
        // heading nor a separator.
        QCOMPARE(out.size(), 4);
        // One failure gives one message to the user, while the details are looked for in the error
        // log below.
        QCOMPARE(messenger.calls.size(), 1);
        QCOMPARE(messenger.calls.value(0).caption, QStringLiteral("Błąd bazy danych"));
        QVERIFY(ReadAll(ErrorLogPath()).contains("611853"));
    }

    // The window ends on 17 March, so the note of 20 March is too late. The one without a date is
    // never due, and the one with blank text is skipped although its date fits. The result holds
    // positions in the array, here 0 and 4, not note numbers.
    void dueNotes()
    {
        TGlobalNote notes[5];
        notes[0] = {"10-03-2024", "dziś", ""};
        notes[1] = {"", "bez daty", ""};
        notes[2] = {"20-03-2024", "za późno", ""};
        notes[3] = {"01-03-2024", "   ", ""};
        notes[4] = {"01-03-2024", "dawno", ""};
        QCOMPARE(TDeadlineCheck::DueNotes(notes, 5, DueWindow(20240310, 7, 0)), (QList<int>{0, 4}));
    }

    void employeeTasks()
    {
        Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
        // Takes task 111 away from everyone first, since an earlier test may have given it to E1.
        // Of the new tasks, 411 belongs to an archived project and 114 has status 3, so neither
        // may ever be listed. Task 112 has no deadline, and 113 was due the day before the fixed
        // date.
        exec({"UPDATE TASKS SET IDEMPLOYEE=NULL",
              "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, ISARCHIVED) VALUES (400, 'Archiwalny', 2, 'T')",
              "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (410, 400, 'G', 2)",
              "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, DEATHLINE, IDEMPLOYEE) "
              "VALUES "
              "(411, 410, 400, 'Stare', 2, 20240301, 'E1')",
              "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, DEATHLINE, IDEMPLOYEE) "
              "VALUES "
              "(112, 110, 100, 'Bez terminu', 1, 0, 'E1')",
              "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, DEATHLINE, IDEMPLOYEE) "
              "VALUES "
              "(113, 110, 100, 'Zaległe', 2, 20240309, 'E1')",
              "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, DEATHLINE, IDEMPLOYEE) "
              "VALUES "
              "(114, 110, 100, 'Zakończone', 3, 20240309, 'E1')"});
        auto names = [](const QList<TEmployeeTask>& rows) {
            QStringList r;
            for (const TEmployeeTask& t : rows)
                r << t.NAME;
            return r;
        };
        bool ok = false;
        // With true the task without a deadline is left out; with false, as in the call below, it
        // is listed too. The ok pointer is optional and tells an empty list from a failed query.
        QCOMPARE(names(LoadEmployeeTasks(*m_db, QStringLiteral("E1"), true, &ok)), QStringList{"Zaległe"});
        QVERIFY(ok);
        QCOMPARE(names(LoadEmployeeTasks(*m_db, QStringLiteral("E1"), false)),
                 (QStringList{"Bez terminu", "Zaległe"}));
        // the report names the chosen employee as the log-in names its user
        QCOMPARE(EmployeeTasksOwnerName(*m_db, QStringLiteral("E1"), &ok),
                 QStringLiteral("Jan Kowalski (nr ewid. E1 )"));
        QVERIFY(ok);
        // An unknown key is given back unchanged, so the report still has something to name the
        // employee by.
        QCOMPARE(EmployeeTasksOwnerName(*m_db, QStringLiteral("X9")), QStringLiteral("X9"));
        // The added elements are not covered by cleanup() and have to go before the next test
        // counts or lists tasks.
        exec({"DELETE FROM TASKS WHERE IDTASK IN (112, 113, 114, 411)",
              "DELETE FROM MASTERTASKS WHERE IDMASTERTASK=410", "DELETE FROM PROJECTS WHERE IDPROJECT=400"});
    }

    // ------------------------------------------------------------ to-do list

    void todoLookupKey_data()
    {
        // The column chosen is what the selector holds, with -1 for no entry; shownWith is the key
        // the item had when the editor opened. Both are needed, because an empty selector alone
        // does not tell "cleared" from "never touched".
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<int>("shownWith");
        QTest::addColumn<int>("key");
        QTest::newRow("entry chosen") << 506 << false << 0 << 506;
        QTest::newRow("new item left alone") << -1 << false << 0 << 0;
        QTest::newRow("cleared with the button") << -1 << true << 0 << -1;
        // Nothing was pressed this time, but the item was already stored as cleared, so saving it
        // again must not turn -1 into 0.
        QTest::newRow("stored -1 left alone") << -1 << false << -1 << -1;
        // The stored key 999 no longer has an entry to show, so the selector is empty without the
        // user's doing. The result is 0, not chosen, and the dead key is not written back.
        QTest::newRow("stored entry deleted meanwhile") << -1 << false << 999 << 0;
    }
    void todoLookupKey()
    {
        QFETCH(int, chosen);
        QFETCH(bool, cleared);
        QFETCH(int, shownWith);
        QFETCH(int, key);
        QCOMPARE(TodoLookupKey(chosen, cleared, shownWith), key);
    }

    void todoCheck_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("deadline");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("code");
        const QString badDate = QStringLiteral("Niepoprawny format terminu realizacji sprawy. Popraw pole");
        // Both fields are wrong here. The description is checked first, so only its message
        // appears.
        QTest::newRow("blank description first") << " \n  "
                                                 << "99-99-9999"
                                                 << "Nie podano opisu sprawy. Popraw pole" << -1;
        // The untouched mask is a valid answer meaning no deadline, stored as 0, unlike a date
        // that was begun and left unfinished.
        QTest::newRow("empty deadline is 0") << "Kupić papier" << BlankDateMask() << QString() << 0;
        QTest::newRow("valid deadline") << "Kupić papier"
                                        << "15-03-2024" << QString() << 20240315;
        // All digits are filled in, so only a check against the calendar can reject 31 February.
        // The notepad, in contrast, keeps such a date.
        QTest::newRow("no such day") << "Kupić papier"
                                     << "31-02-2024" << badDate << -1;
        QTest::newRow("half typed") << "Kupić papier"
                                    << "15-03-    " << badDate << -1;
    }
    // got starts at -1, the value the rejected rows expect, so a failed check must not hand out a
    // usable date number.
    void todoCheck()
    {
        QFETCH(QString, description);
        QFETCH(QString, deadline);
        QFETCH(QString, message);
        QFETCH(int, code);
        int got = -1;
        const TTodoCheck c = CheckTodo(description, deadline, &got);
        QCOMPARE(c.ok, message.isEmpty());
        QCOMPARE(c.message, message);
        QCOMPARE(got, code);
    }

    // What the editor leaves is stored by the rules: description trimmed, DONE "T" or
    // empty, no deadline 0, an untouched lookup 0 and a cleared one -1, any number.
    void todoValueRules()
    {
        ScriptedMessenger messenger;
        TTodoList todo(*m_db);
        // Comes before LoadEmployees, the first call here that reads a list.
        TTodoList::RegisterLists(*m_db);
        // The order counts: the employees are loaded, one of them is selected, and only then are
        // his items read. setEmployee refuses a key that is not among those loaded.
        QVERIFY(todo.LoadEmployees(false, QStringLiteral("E1")));
        QVERIFY(todo.setEmployee(QStringLiteral("E1")));
        QVERIFY(todo.Refresh());
        ScriptedTodo dlg;
        // Sets only some of the fields. Priority, deadline and the done mark stay as the editor
        // was given them, which is how the stored defaults get tested.
        dlg.steps << [](TTodoRecord* r) {
            r->TODONAME = QStringLiteral("  Kupić papier \n");
            r->LP = -5;
            r->IDDICTODOTYPE = TodoKey::kCleared;
            r->EFFORT = QStringLiteral("2 h");
        };
        QVERIFY(todo.Add(dlg, false));
        QCOMPARE(dlg.shown.value(0).IDDICTODOTYPE, TodoKey::kNotChosen); // the editor's reset values
        QCOMPARE(dlg.shown.value(0).LP, 0);
        // Needs no WHERE, because this test keeps exactly one item in the table.
        const QString row = QStringLiteral("SELECT %1 FROM TODO");
        QCOMPARE(m_tdb->scalar(row.arg("TODONAME")).toString(), QStringLiteral("Kupić papier"));
        QCOMPARE(m_tdb->scalar(row.arg("LP")).toInt(), -5);
        QCOMPARE(m_tdb->scalar(row.arg("IDDICTODOTYPE")).toInt(), -1);
        QCOMPARE(m_tdb->scalar(row.arg("IDDICPRIORITY")).toInt(), 0);
        QCOMPARE(m_tdb->scalar(row.arg("DEADLINE")).toInt(), 0);
        // TRIM removes any padding, so the mark of an open item compares as an empty string.
        QCOMPARE(m_tdb->scalar(row.arg("TRIM(DONE)")).toString(), QString());
        QCOMPARE(m_tdb->scalar(row.arg("EFFORT")).toString(), QStringLiteral("2 h"));
        QCOMPARE(m_tdb->scalar(row.arg("IDEMPLOYEE")).toString(), QStringLiteral("E1"));
        // the open item is one of the deadline check's to-do rows once it has a deadline
        dlg.steps << [](TTodoRecord* r) {
            r->done = true;
            r->LP = std::numeric_limits<int>::max();
            r->IDDICTODOTYPE = 506;
            r->DEADLINE = 20240312;
        };
        // The second record shown must be the stored form and not what was typed: the description
        // arrives trimmed and the cleared type as -1. LP has no range of its own, so both a
        // negative number and the largest int survive the round trip.
        QVERIFY(todo.Edit(dlg));
        QCOMPARE(dlg.shown.value(1).TODONAME, QStringLiteral("Kupić papier"));
        QCOMPARE(dlg.shown.value(1).IDDICTODOTYPE, -1);
        QCOMPARE(m_tdb->scalar(row.arg("DONE")).toString(), QStringLiteral("T"));
        QCOMPARE(m_tdb->scalar(row.arg("LP")).toInt(), std::numeric_limits<int>::max());
        // The list shows the dictionary's name for the new key 506, so the rows were read again
        // after the edit.
        QCOMPARE(column(*todo.list(), "DTODOTYPE"), QStringList{"Zakupy"});
        QCOMPARE(todo.CurrentRecord().done, true);
    }

    // Adamska (E2) is listed before Kowalski (E1), so the selector does not follow the keys. That
    // makes "the first employee" differ from the user himself, and the two start rules can be told
    // apart.
    void todoRights_data()
    {
        QTest::addColumn<int>("allSwitch");
        QTest::addColumn<bool>("builtInAdmin");
        QTest::addColumn<QStringList>("employees");
        QTest::addColumn<QString>("start");
        QTest::newRow("own list only") << 0 << false << QStringList{"E1"} << "E1";
        QTest::newRow("everyone, starting on his own") << 1 << false << QStringList{"E2", "E1"} << "E1";
        QTest::newRow("administrator on the first") << 1 << true << QStringList{"E2", "E1"} << "E2";
    }
    // The same switch decides who is in the selector and, through it, whose list can be opened.
    // The administrator's case needs no log-in of its own, because StartEmployee takes that fact
    // as an argument.
    void todoRights()
    {
        QFETCH(int, allSwitch);
        QFETCH(bool, builtInAdmin);
        QFETCH(QStringList, employees);
        QFETCH(QString, start);
        exec({"INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E2', 'Anna', 'Adamska', "
              "'N')"});
        ScriptedMessenger messenger;
        TUserRightsFactory rights(*m_db);
        QVERIFY(rights.LogIn(QStringLiteral("jan"), QStringLiteral("tajne1")));
        rights.LoadGlobalParams();
        // Set after LoadGlobalParams, so the value read by SeesEveryone below is the one from the
        // data row.
        QVERIFY(rights.SetGlobalParam(TGlobalSwitch::AllowEmployeeModifyAllToDo, allSwitch));
        TTodoList::RegisterLists(*m_db);
        TTodoList todo(*m_db);
        QVERIFY(todo.LoadEmployees(TTodoList::SeesEveryone(rights), rights.EmployeeKey()));
        QCOMPARE(column(*todo.employees(), "IDEMPLOYEE"), employees);
        QCOMPARE(todo.StartEmployee(builtInAdmin, rights.EmployeeKey()), start);
        // another's list only when he is in the selector
        QCOMPARE(todo.setEmployee(QStringLiteral("E2")), employees.contains("E2"));
        // A refused selection leaves no employee chosen at all; it does not fall back to the
        // user's own list.
        QCOMPARE(todo.employee(), employees.contains("E2") ? QStringLiteral("E2") : QString());
        // cleanup() does not reset the switch, so it is turned off here for the tests that follow.
        QVERIFY(rights.SetGlobalParam(TGlobalSwitch::AllowEmployeeModifyAllToDo, 0));
    }

    // An item filed for another employee stays his when it is edited; the sort keeps
    // the numbers' order within one value.
    void todoOwnerKept()
    {
        // Two of the items share a deadline and are inserted with the higher number first, so
        // their order in the list must come from the sort. E2 is neither the first employee nor
        // the user, which would expose an owner taken from the wrong place.
        exec({"INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E2', 'Anna', 'Adamska', "
              "'N')",
              "INSERT INTO TODO (IDTODO, IDEMPLOYEE, LP, TODONAME, DEADLINE, DONE) VALUES "
              "(91, 'E2', 3, 'Trzecia', 20240320, '')",
              "INSERT INTO TODO (IDTODO, IDEMPLOYEE, LP, TODONAME, DEADLINE, DONE) VALUES "
              "(92, 'E2', 1, 'Pierwsza', 20240320, '')",
              "INSERT INTO TODO (IDTODO, IDEMPLOYEE, LP, TODONAME, DEADLINE, DONE) VALUES "
              "(93, 'E1', 2, 'Jana', 20240301, '')"});
        ScriptedMessenger messenger;
        TTodoList::RegisterLists(*m_db);
        TTodoList todo(*m_db);
        QVERIFY(todo.LoadEmployees(true, QStringLiteral("E1")));
        QVERIFY(todo.setEmployee(QStringLiteral("E2")));
        QVERIFY(todo.Refresh());
        QCOMPARE(column(*todo.list(), "TODONAME"), (QStringList{"Pierwsza", "Trzecia"}));
        ScriptedTodo dlg;
        dlg.steps << [](TTodoRecord* r) { r->TODONAME = QStringLiteral("Nowa"); };
        QVERIFY(todo.Add(dlg, false));
        // After Add the list stands on the new item, so its key can be read from the current
        // record.
        const int added = todo.CurrentRecord().IDTODO;
        QCOMPARE(m_tdb->scalar(QStringLiteral("SELECT IDEMPLOYEE FROM TODO WHERE IDTODO=%1").arg(added))
                     .toString(),
                 QStringLiteral("E2"));
        QVERIFY(todo.list()->Locate(QStringLiteral("IDTODO"), 91));
        dlg.steps << [](TTodoRecord* r) { r->TODONAME = QStringLiteral("Trzecia, zmieniona"); };
        QVERIFY(todo.Edit(dlg));
        QCOMPARE(todo.CurrentRecord().IDTODO, 91); // back on the item
        // The user's key handed to LoadEmployees is E1, but the owner is the employee selected,
        // and an edit must not rewrite it.
        QCOMPARE(m_tdb->scalar("SELECT IDEMPLOYEE FROM TODO WHERE IDTODO=91").toString(),
                 QStringLiteral("E2"));
        QCOMPARE(m_tdb->scalar("SELECT COUNT(*) FROM TODO WHERE IDEMPLOYEE='E1'").toInt(), 1);
        // by deadline, then by number; the direction turns on a second click
        QVERIFY(todo.SortByTitle(QStringLiteral("DEADLINE")));
        // The new item has no deadline, stored as 0, and so comes first. The other two share 20
        // March and are ordered by number, 1 before 3.
        QCOMPARE(column(*todo.list(), "LP"), (QStringList{"0", "1", "3"}));
        QVERIFY(todo.SortByTitle(QStringLiteral("DEADLINE")));
        QVERIFY(!todo.sortAscending());
        // Only the deadline turns round. Within the same day the numbers still run upwards, so
        // item 1 stays ahead of item 3.
        QCOMPARE(column(*todo.list(), "TODONAME").first(), QStringLiteral("Pierwsza"));
        QVERIFY(todo.SortByTitle(QStringLiteral("LP")));
        // The employee has three items at this point, two inserted and one added, so exactly one
        // may be missing afterwards.
        QVERIFY(todo.DeleteCurrent());
        QCOMPARE(m_tdb->scalar("SELECT COUNT(*) FROM TODO WHERE IDEMPLOYEE='E2'").toInt(), 2);
    }

    // ------------------------------------------------------------ notepad

    void storedNote_data()
    {
        // The first two columns are what was typed, the last two what is kept. Unlike the to-do
        // editor, the notepad rejects nothing: it stores what it can and empties the rest.
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("storedDate");
        QTest::addColumn<QString>("storedText");
        QTest::newRow("kept") << "12-03-2024"
                              << "a"
                              << "12-03-2024"
                              << "a";
        // The date is complete, though no such day exists, and is kept as typed. Only an
        // incomplete one, as in the next row, is emptied.
        QTest::newRow("31 Feb kept") << "31-02-2024"
                                     << "a"
                                     << "31-02-2024"
                                     << "a";
        QTest::newRow("half typed") << "12-0 -    "
                                    << "a"
                                    << ""
                                    << "a";
        // A date without text would remind of nothing, so blank text empties both fields.
        QTest::newRow("blank text clears the date") << "12-03-2024"
                                                    << "  "
                                                    << ""
                                                    << "";
        // 300 characters are typed and the first 255 are kept; the rest is dropped without an
        // error.
        QTest::newRow("long text cut") << "" << QString(300, u'x') << "" << QString(255, u'x');
    }
    void storedNote()
    {
        QFETCH(QString, date);
        QFETCH(QString, text);
        QFETCH(QString, storedDate);
        QFETCH(QString, storedText);
        // The old note supplies only the reserved field. Its date and text must not show through,
        // not even where the new ones come out empty.
        const TGlobalNote n = StoredNote({"01-01-2024", "old", "r"}, date, text);
        QCOMPARE(n.date, storedDate);
        QCOMPARE(n.note, storedText);
        QCOMPARE(n.reserved, QStringLiteral("r"));
    }

    // Two open connections load the same notes, change different ones and save in turn. The later
    // save must add its own change without writing back the older text it still holds for the
    // other's note.
    void notepadTwoWorkstations()
    {
        exec({"INSERT INTO GLOBALNOTES VALUES (1, '', 'pierwsza', 'r1')",
              "INSERT INTO GLOBALNOTES VALUES (2, '', 'druga', '')"});
        TmyDataBase other;
        QVERIFY(other.OpenDatabase(m_tdb->location(), m_tdb->user(), m_tdb->password()));
        TNotepad a(*m_db), b(other);
        QVERIFY(a.Load());
        QVERIFY(b.Load());
        QCOMPARE(m_db->GlobalNotes[1].note, QStringLiteral("druga"));
        QVERIFY(m_db->GlobalNotes[2].note.isEmpty()); // fewer than 30 rows
        // Slots count from 0 and IDNOTE from 1, so these edits concern the rows 1 and 5. Row 5
        // does not exist yet.
        m_db->GlobalNotes[0].note = QStringLiteral("z A");
        other.GlobalNotes[4].note = QStringLiteral("z B");
        QVERIFY(a.Save());
        QVERIFY(b.Save());
        // Two rows were there at the start; saving fills the table up to all 30.
        QCOMPARE(m_tdb->scalar("SELECT COUNT(*) FROM GLOBALNOTES").toInt(), 30);
        QCOMPARE(m_tdb->scalar("SELECT DESCRIPTION FROM GLOBALNOTES WHERE IDNOTE=1").toString(),
                 QStringLiteral("z A"));
        // The reserved field is not touched by the edit and has to survive the save.
        QCOMPARE(m_tdb->scalar("SELECT RESERVED FROM GLOBALNOTES WHERE IDNOTE=1").toString(),
                 QStringLiteral("r1"));
        QCOMPARE(m_tdb->scalar("SELECT DESCRIPTION FROM GLOBALNOTES WHERE IDNOTE=5").toString(),
                 QStringLiteral("z B"));
        QCOMPARE(m_tdb->scalar("SELECT DESCRIPTION FROM GLOBALNOTES WHERE IDNOTE=2").toString(),
                 QStringLiteral("druga"));
        QCOMPARE(other.GlobalNotes[0].note, QStringLiteral("z A")); // B sees what it kept
    }

    // After a failed load the slots do not reflect the database, so Save has to refuse instead of
    // writing them over the stored notes.
    void failedLoadSavesNothing()
    {
        exec({"INSERT INTO GLOBALNOTES VALUES (1, '', 'pierwsza', '')"});
        ScriptedMessenger messenger;
        TNotepad pad(*m_db);
        // Differs from the stored text on purpose, so it can be seen whether Load wiped the slot
        // and whether Save wrote it out.
        m_db->GlobalNotes[0].note = QStringLiteral("w pamięci");
        m_db->CloseDatabase();
        QVERIFY(!pad.Load());
        QCOMPARE(m_db->GlobalNotes[0].note, QStringLiteral("w pamięci")); // slots left alone
        QVERIFY(!pad.Save());
        // Read through m_tdb, which still works although m_db has been closed.
        QCOMPARE(m_tdb->scalar("SELECT DESCRIPTION FROM GLOBALNOTES WHERE IDNOTE=1").toString(),
                 QStringLiteral("pierwsza"));
    }
};

// Runs without a GUI application object; the scripted dialogs make that possible, since no window
// is opened. The .moc file has to be included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestOrganizer)
#include "tst_organizer.moc"
