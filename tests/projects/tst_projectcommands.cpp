/*
 * Runs the commands on projects, groups and tasks (activate, close, cancel, subtree status,
 * delete, add) and the loading and saving of detail tabs against a database, then reads the tables
 * back. Each test builds a Fixture, which seeds a small tree of elements with terms and running
 * work and then opens the database for the commands. A scripted messenger answers questions and
 * prompts and records them, so wording can be checked along with stored rows. The clock is fixed,
 * so dates written by a command can be compared with constants. Cases with many variants come from
 * data tables, one row each.
 */
#include "Clock.h"
#include "DataBase.h"
#include "ErrorLog.h"
#include "Options.h"
#include "ProjectCommands.h"
#include "ProjectDetails.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"

#include <QtTest>

#include <optional>

namespace
{
// Dates are integers in yyyymmdd form, with 0 for a date that is not set. The value has to name
// the same day as fixClock(), and the rows below also spell it out inside strings such as
// "111.FINISHNOTIFY=20261216", so a change of day touches all of these places.
const int kToday = 20261216;
// Times are integers in hhmm form, so 10:30 is 1030. The clock is fixed at 10:30:15 and the
// seconds do not appear in the stored value.
const int kNow = 1030;

// Each case gets a fresh database:
//   100 project           110 group: 111, 112, 113 tasks     120 group: 121 task
//   200 project (bystander)   210 group: 211 task
// Every status is 2 and every date 0 unless the case's setup says otherwise.
// One active term per element (IDTERM = 1000 + key) and running work:
//   5001 (111, E1), 5002 (111, E2), 5003 (121, E1), 5004 (211, E1), and 5005 on 112
//   that ended long ago.
const QList<int> kElements{100, 110, 111, 112, 113, 120, 121, 200, 210, 211};

// The fixture's keys tell their level by their trailing zeros: 200 is a project, 120 a group and
// 121 a task. This holds for the seeded keys; a key returned by an add command need not follow it,
// so adding() names its tables outright.
QString table(int key)
{
    // The test for 100 has to come before the one for 10, because a project key is divisible by
    // both and would otherwise be looked up among the groups.
    if (key % 100 == 0)
        return "PROJECTS";
    return key % 10 == 0 ? "MASTERTASKS" : "TASKS";
}
// Uses the same digit rule as table(); the two must agree, since their results are put together in
// one statement.
QString keyColumn(int key)
{
    if (key % 100 == 0)
        return "IDPROJECT";
    return key % 10 == 0 ? "IDMASTERTASK" : "IDTASK";
}

// The order of the members matters. They are destroyed from the last to the first, so the rights
// object goes before the database object it was built on, and that one goes before the test
// database it has open.
struct Fixture {
    TestDatabase tdb;
    // Optional because the connection is created late: prepare() first writes the rows and only
    // then constructs and opens this object.
    std::optional<TmyDataBase> db;
    std::optional<TUserRightsFactory> rights;
    // Tests that depend on an option set it here before they construct TProjectCommands; the
    // others run with the defaults.
    ProgramOptions options;

    // setup: "111:1" sets a status, "100.ENDDATE=20250101" a column; extra: statements
    bool prepare(const QStringList& setup, const QStringList& extra = {})
    {
        // A test database that could not be set up ends here with false, which the callers turn
        // into a failed test through QVERIFY.
        if (!tdb.ok())
            return false;
        // The statements are gathered in one list and run together further down, so the order of
        // the list is the order of execution: projects, groups, tasks, terms, work, and last the
        // changes asked for by the setup.
        QStringList s{
            "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE) VALUES (100, 'P', "
            "2, 0, 0, 0)",
            "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE) VALUES (200, 'Q', "
            "2, 0, 0, 0)",
            "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (110, 100, 'G1', 2)",
            "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (120, 100, 'G2', 2)",
            "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (210, 200, 'H1', 2)"};
        // Each tuple is task, group, project. The %1 in the statement occurs twice, as the key and
        // inside 'T%1', and arg() replaces both, so task 111 is named "T111". The detail tests
        // expect exactly that name.
        for (auto [task, group, project] :
             {std::tuple{111, 110, 100}, {112, 110, 100}, {113, 110, 100}, {121, 120, 100}, {211, 210, 200}})
            s << QString("INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, STARTNOTIFY, "
                         "FINISHNOTIFY, DEATHLINE, IDEMPLOYEE) VALUES (%1, %2, %3, 'T%1', 2, 0, 0, 0, 'E1')")
                     .arg(task)
                     .arg(group)
                     .arg(project);
        // The IDPROJECT column of a term holds the key of any element, not just of a project: term
        // 1111 belongs to task 111. DONE is 'T' for a term that is active here, and
        // inactiveTerms() looks for 'N'.
        for (int k : kElements)
            s << QString("INSERT INTO SCHEDULER (IDTERM, IDPROJECT, NAME, TERMDATE, DONE, ASSIGNEDTO) "
                         "VALUES (%1, %2, 'term', 20261220, 'T', 0)")
                     .arg(1000 + k)
                     .arg(k);
        // These inserts name no columns, so they rely on the column order of RCP: key, element,
        // employee, start date, start time, end date, end time. An end date of 0 marks work that
        // is still running. Task 111 has work by two employees although E1 alone is responsible
        // for it, which lets the tests tell "all work on the task" from "the work of one
        // employee".
        s << "INSERT INTO RCP VALUES (5001, 111, 'E1', 20261216, 800, 0, 0)"
          << "INSERT INTO RCP VALUES (5002, 111, 'E2', 20261216, 900, 0, 0)"
          << "INSERT INTO RCP VALUES (5003, 121, 'E1', 20261215, 700, 0, 0)"
          << "INSERT INTO RCP VALUES (5004, 211, 'E1', 20261216, 700, 0, 0)"
          << "INSERT INTO RCP VALUES (5005, 112, 'E1', 20260101, 700, 20260101, 800)"
          << "INSERT INTO NOTES (IDNOTE, IDPROJECT, NAME, DONE, ASSIGNEDTO) VALUES (7001, 111, 'n', 'N', 2)";
        // Setup items come after the inserts because they are updates of the rows just written. An
        // equals sign decides which of the two forms an item has.
        for (const QString& item : setup) {
            if (item.contains('=')) {
                const QString target = item.section('=', 0, 0);
                const int key = target.section('.', 0, 0).toInt();
                // For "100.ENDDATE=20250101" this gives UPDATE PROJECTS SET ENDDATE=20250101 WHERE
                // IDPROJECT=100. The value goes in without quotes, so the form suits numeric
                // columns. The four strings fill %1 to %4 in one call and the key then fills %5.
                s << QString("UPDATE %1 SET %2=%3 WHERE %4=%5")
                         .arg(table(key), target.section('.', 1), item.section('=', 1), keyColumn(key))
                         .arg(key);
            } else {
                const int key = item.section(':', 0, 0).toInt();
                s << QString("UPDATE %1 SET STATUS=%2 WHERE %3=%4")
                         .arg(table(key), item.section(':', 1), keyColumn(key))
                         .arg(key);
            }
        }
        QString err;
        // The extra statements run after the seed and the setup. A trigger that refuses updates
        // has to be created this late, or it would refuse the setup's own updates as well. If the
        // first list fails, the second is not tried, and err holds the reason for the failure.
        if (!tdb.exec(s, &err) || (!extra.isEmpty() && !tdb.exec(extra, &err))) {
            qWarning() << err;
            return false;
        }
        // The database object is created before the rights object, which is constructed from it.
        // The connection is opened last, on rows that are already complete.
        db.emplace();
        rights.emplace(*db);
        return db->OpenDatabase(tdb.location(), tdb.user(), tdb.password());
    }
    // Builds the node a command receives for a seeded key: own key, project key, group key, task
    // key, status and level (0 project, 1 group, 2 task), with 0 for keys below the node's level.
    // The status is read at the time of the call, so a node taken before a command describes the
    // state before it.
    TNodeData node(int key) const
    {
        if (key % 100 == 0)
            return {key, key, 0, 0, status(key), 0};
        // Integer division cuts off the lower digits: 110 / 100 * 100 is 100, the project of the
        // group.
        if (key % 10 == 0)
            return {key, key / 100 * 100, key, 0, status(key), 1};
        // For 121 the project is 121 / 100 * 100 = 100 and the group is 121 / 10 * 10 = 120.
        return {key, key / 100 * 100, key / 10 * 10, key, status(key), 2};
    }
    // Reads through the test database and not through the object the commands work with, so the
    // check does not depend on the code under test.
    int status(int key) const
    {
        return tdb
            .scalar(QString("SELECT STATUS FROM %1 WHERE %2=%3").arg(table(key), keyColumn(key)).arg(key))
            .toInt();
    }
    // Gives one line with all ten elements in the order of kElements, such as "100:2 110:2 111:1
    // ...". One comparison thereby covers the elements that should have changed and also those
    // that should not.
    QString statuses() const
    {
        QStringList r;
        for (int k : kElements)
            r << QString("%1:%2").arg(k).arg(status(k));
        return r.join(' ');
    }
    // Returns the keys of the elements whose term is switched off, not the keys of the terms. The
    // result follows the order of kElements, so expected lists have to be written in that order
    // too.
    QList<int> inactiveTerms() const
    {
        QList<int> r;
        for (int k : kElements)
            if (tdb.scalar(QString("SELECT DONE FROM SCHEDULER WHERE IDTERM=%1").arg(1000 + k)).toString() ==
                "N")
                r << k;
        return r;
    }
    // Lists work that ended exactly at the fixed moment. Date and time must both match, so 5005,
    // which ended on 20260101 at 800, is not in the list, and neither is work that is still
    // running.
    QList<int> endedNow() const
    {
        QList<int> r;
        for (int id : {5001, 5002, 5003, 5004, 5005})
            if (tdb.scalar(QString("SELECT DATEEND FROM RCP WHERE IDRCP=%1").arg(id)).toInt() == kToday &&
                tdb.scalar(QString("SELECT TIMEEND FROM RCP WHERE IDRCP=%1").arg(id)).toInt() == kNow)
                r << id;
        return r;
    }
    // Takes the same "key.COLUMN" form as the setup items. A null value converts to 0 just as a
    // stored 0 does, so an expected 0 means "no date" in either form; the group inserts, for
    // example, give no STARTDATE at all.
    int column(const QString& target) const
    {
        const int key = target.section('.', 0, 0).toInt();
        return tdb
            .scalar(QString("SELECT %1 FROM %2 WHERE %3=%4")
                        .arg(target.section('.', 1), table(key), keyColumn(key))
                        .arg(key))
            .toInt();
    }
    QString log() const { return QString::fromUtf8(ReadAll(ErrorLogPath())); }
};

// Replaces "k:s" items of a full status line.
QString withStatuses(const QString& changes)
{
    // Starts with status 2 for each element, as the seed does, and then overlays the changes.
    // "111:1" gives "100:2 110:2 111:1 112:2 ...", and an empty text gives all twos. The format
    // has to stay identical to that of Fixture::statuses(), because the two strings are compared
    // directly.
    QMap<int, int> m;
    for (int k : kElements)
        m[k] = 2;
    for (const QString& c : changes.split(' ', Qt::SkipEmptyParts))
        m[c.section(':', 0, 0).toInt()] = c.section(':', 1).toInt();
    QStringList r;
    // Walks kElements and not the map, so the order is that of statuses() and a key outside the
    // fixture would not appear in the result.
    for (int k : kElements)
        r << QString("%1:%2").arg(k).arg(m[k]);
    return r.join(' ');
}
} // namespace

// Qt Test runs each private slot as a test and calls a slot once for each row of the function with
// the same name plus "_data". Every test here creates its own TestEnv, messenger and Fixture, so
// no row sees the database changes of another.
class TestProjectCommands : public QObject
{
    Q_OBJECT
private:
    // Lives from initTestCase() to cleanupTestCase(), around the shorter-lived environments of the
    // single tests.
    TestEnv* m_env = nullptr;
    // The fixed time is static state of Clock and outlives the test that set it; cleanupTestCase()
    // puts the real clock back. The tests call this before they run any command, so no written
    // date depends on the day of the run.
    static void fixClock() { Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(10, 30, 15))); }

private slots:
    void initTestCase() { m_env = new TestEnv; }
    void cleanupTestCase()
    {
        Clock::reset();
        delete m_env;
    }

    // The state machine: from, command, to, with the effects on children, parents,
    // dates, terms and running work.
    void stateMachine_data()
    {
        // The rows use the small notations of the Fixture: setup items for prepare(), changed
        // statuses for withStatuses() and "key.COLUMN=value" for the dates. Elements missing from
        // "after" are expected at 2, even if the setup had moved them away from 2.
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("command"); // activate, close, cancel, subtree:<s>, children:<s>
        QTest::addColumn<QString>("after");   // statuses that differ from 2
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QList<int>>("termsOff");
        QTest::addColumn<QList<int>>("workEnded");
        const QList<int> none;

        // Aktywuj: parents to 2 whatever they were, start dates only where 0
        QTest::newRow("activate task in a finished project")
            << QStringList{"100:3", "100.STARTDATE=20250101", "110:3", "111:1"} << 111 << "activate"
            << "" << QStringList{"100.STARTDATE=20250101", "111.STARTNOTIFY=20261216", "111.FINISHNOTIFY=0"}
            << none << none;
        // The sibling 112 stays prepared with no start date, so activation goes up from the task
        // to its group and project but not sideways.
        QTest::newRow("activate task in a prepared project")
            << QStringList{"100:1", "110:1", "111:1", "112:1"} << 111 << "activate"
            << "112:1"
            << QStringList{"100.STARTDATE=20261216", "111.STARTNOTIFY=20261216", "112.STARTNOTIFY=0"} << none
            << none;
        // A start date that is already there survives, because the command fills in the date only
        // where it is 0.
        QTest::newRow("activate task keeps its start")
            << QStringList{"111:1", "111.STARTNOTIFY=20260101"} << 111 << "activate"
            << "" << QStringList{"111.STARTNOTIFY=20260101"} << none << none;
        // Activation does not go down: task 111 keeps status 1 and no start date, while the
        // project above is activated and gets its start date.
        QTest::newRow("activate group")
            << QStringList{"100:1", "110:1", "111:1"} << 110 << "activate"
            << "111:1" << QStringList{"100.STARTDATE=20261216", "111.STARTNOTIFY=0"} << none << none;
        // Group 110 stays at 1, so activating a project leaves its groups to be activated on their
        // own.
        QTest::newRow("activate project")
            << QStringList{"100:1", "110:1"} << 100 << "activate"
            << "110:1" << QStringList{"100.STARTDATE=20261216", "100.ENDDATE=0"} << none << none;

        // Zakończ: children 2 -> 3 and 1 -> 4, end dates where 0, terms off, work ended
        QTest::newRow("close task") << QStringList{} << 111 << "close"
                                    << "111:3"
                                    << QStringList{"111.FINISHNOTIFY=20261216", "111.STARTNOTIFY=0",
                                                   "110.STARTDATE=0"}
                                    << QList<int>{111} << QList<int>{5001, 5002};
        // The three tasks cover the three cases. 111 was active and becomes finished with today's
        // date, 112 was only prepared and becomes cancelled without a date, and 113 was finished
        // and keeps its older date. The terms go off for all of them, also for 113, whose status
        // does not change.
        QTest::newRow("close group with active, prepared and finished tasks")
            << QStringList{"112:1", "113:3", "113.FINISHNOTIFY=20260505"} << 110 << "close"
            << "110:3 111:3 112:4 113:3"
            << QStringList{"111.FINISHNOTIFY=20261216", "112.FINISHNOTIFY=0", "113.FINISHNOTIFY=20260505"}
            << QList<int>{110, 111, 112, 113} << QList<int>{5001, 5002};
        // The rule for children applies to groups as well: group 120 goes from 1 to 4. Task 121
        // ends up cancelled and gets no date, yet its running work 5003 is ended, so ending work
        // does not depend on the status a task had.
        QTest::newRow("close project keeps its end date")
            << QStringList{"100.ENDDATE=20250101", "120:1", "112:1", "113:4", "121:1"} << 100 << "close"
            << "100:3 110:3 120:4 111:3 112:4 113:4 121:4"
            << QStringList{"100.ENDDATE=20250101", "111.FINISHNOTIFY=20261216", "121.FINISHNOTIFY=0"}
            << QList<int>{100, 110, 111, 112, 113, 120, 121} << QList<int>{5001, 5002, 5003};
        // The same command with everything active. The end date of the project is 0 beforehand and
        // is therefore filled in, while the missing start date is left at 0.
        QTest::newRow("close project sets its end date")
            << QStringList{} << 100 << "close"
            << "100:3 110:3 120:3 111:3 112:3 113:3 121:3"
            << QStringList{"100.ENDDATE=20261216", "100.STARTDATE=0", "121.FINISHNOTIFY=20261216"}
            << QList<int>{100, 110, 111, 112, 113, 120, 121} << QList<int>{5001, 5002, 5003};

        // Anuluj: everything below to 4, terms off, work ended, no dates
        QTest::newRow("cancel task") << QStringList{"111:1"} << 111 << "cancel"
                                     << "111:4" << QStringList{"111.FINISHNOTIFY=0"} << QList<int>{111}
                                     << QList<int>{5001, 5002};
        // Task 113 was finished and is still turned into a cancelled one, unlike in a close, where
        // a finished task keeps its status.
        QTest::newRow("cancel group") << QStringList{"113:3"} << 110 << "cancel"
                                      << "110:4 111:4 112:4 113:4" << QStringList{"111.FINISHNOTIFY=0"}
                                      << QList<int>{110, 111, 112, 113} << QList<int>{5001, 5002};
        // The project was only prepared and nevertheless goes to 4 with everything below it. No
        // end date is written, neither for the project nor for its tasks.
        QTest::newRow("cancel project")
            << QStringList{"100:1"} << 100 << "cancel"
            << "100:4 110:4 111:4 112:4 113:4 120:4 121:4"
            << QStringList{"100.ENDDATE=0", "121.FINISHNOTIFY=0"}
            << QList<int>{100, 110, 111, 112, 113, 120, 121} << QList<int>{5001, 5002, 5003};

        // Zmień status dla potomnych: the subtree gets the status, nothing else changes
        QTest::newRow("subtree of a project")
            << QStringList{"120:3"} << 100 << "subtree:1"
            << "100:1 110:1 111:1 112:1 113:1 120:1 121:1" << QStringList{"100.STARTDATE=0"} << none << none;
        // The selected project itself is missing from the expected changes: with "children" it
        // keeps status 2. The tasks reach status 3 without a finish date, unlike after a close.
        QTest::newRow("children of a project")
            << QStringList{} << 100 << "children:3"
            << "110:3 111:3 112:3 113:3 120:3 121:3" << QStringList{"111.FINISHNOTIFY=0"} << none << none;
        // Status 4 set this way is not the same as a cancel: the terms stay active and the running
        // work goes on.
        QTest::newRow("subtree of a group") << QStringList{} << 110 << "subtree:4"
                                            << "110:4 111:4 112:4 113:4" << QStringList{} << none << none;
        QTest::newRow("children of a group") << QStringList{} << 110 << "children:1"
                                             << "111:1 112:1 113:1" << QStringList{} << none << none;
        QTest::newRow("a task") << QStringList{} << 111 << "subtree:3"
                                << "111:3" << QStringList{} << none << none;
        // A task is the lowest level, so there is nothing to change; stateMachine() expects the
        // result Cancelled for this row.
        QTest::newRow("children of a task change nothing") << QStringList{} << 111 << "children:3"
                                                           << "" << QStringList{} << none << none;
    }
    void stateMachine()
    {
        QFETCH(QStringList, setup);
        QFETCH(int, key);
        QFETCH(QString, command);
        QFETCH(QString, after);
        QFETCH(QStringList, dates);
        QFETCH(QList<int>, termsOff);
        QFETCH(QList<int>, workEnded);
        TestEnv env;
        fixClock();
        // The messenger is not handed to the commands as an argument, so it has to exist before
        // they run in order to receive their questions.
        ScriptedMessenger msg;
        Fixture f;
        QVERIFY(f.prepare(setup));
        TProjectCommands c(*f.db, *f.rights, f.options);
        msg.answerAsk(true);
        TCommandResult r;
        // Taken after the setup and before the command, so it carries the status the element has
        // when the command starts.
        const TNodeData node = f.node(key);
        // The last two forms share one branch: "subtree:1" yields the status 1 and false,
        // "children:3" yields 3 and true, where true leaves out the selected element.
        if (command == "activate")
            r = c.Activate(node);
        else if (command == "close")
            r = c.Close(node);
        else if (command == "cancel")
            r = c.Cancel(node);
        else
            r = c.ChangeSubtreeStatus(node, command.section(':', 1).toInt(), command.startsWith("children"));
        // This is the one kind of row in which the command has nothing to act on. It must report
        // Cancelled and not Done, and the checks after it still confirm that no status, term or
        // work record was changed.
        const bool nothingToDo = command.startsWith("children") && node.level == 2;
        QCOMPARE(r, nothingToDo ? TCommandResult::Cancelled : TCommandResult::Done);
        QCOMPARE(f.statuses(), withStatuses(after));
        // Takes the part before the equals sign, reads that column and rebuilds the whole item for
        // the comparison, so a failure shows the name of the column beside the wrong value.
        for (const QString& d : dates)
            QCOMPARE(QString("%1=%2").arg(d.section('=', 0, 0)).arg(f.column(d.section('=', 0, 0))), d);
        QCOMPARE(f.inactiveTerms(), termsOff);
        QCOMPARE(f.endedNow(), workEnded);
        // the bystander project and the long-ended record are never touched
        QCOMPARE(f.tdb.scalar("SELECT DATEEND FROM RCP WHERE IDRCP=5004").toInt(), 0);
        // endedNow() would not reveal a record that was given some other end, so this record's old
        // end time is checked directly.
        QCOMPARE(f.tdb.scalar("SELECT TIMEEND FROM RCP WHERE IDRCP=5005").toInt(), 800);
        QVERIFY(!msg.texts().contains("Wystąpił nieoczekiwany błąd", Qt::CaseInsensitive));
        // Only the kind is checked, not the number of questions, because the options keep their
        // defaults here and decide whether a project question is asked. The exact count belongs to
        // questions().
        for (const auto& call : msg.calls)
            QVERIFY2(call.kind == "ask", qPrintable(call.text));
    }

    // Questions: project questions follow potwierdzZmianeStatusu, group and task
    // questions are always asked; "Nie" changes nothing.
    void questions_data()
    {
        // The answer is "no" in each row. A row with a question therefore expects no change, and a
        // row with an empty question expects the command to run without waiting for an answer.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("confirmOption");
        QTest::addColumn<QString>("question"); // empty: not asked
        QTest::newRow("activate project") << 100 << "activate" << true << "Czy aktywować projekt?";
        QTest::newRow("activate project, option off") << 100 << "activate" << false << "";
        // With the option off the question still appears, in contrast to the project row above.
        QTest::newRow("activate group, option off") << 110 << "activate" << false << "Czy aktywować grupę?";
        QTest::newRow("activate task") << 111 << "activate" << false << "Czy aktywować zadanie?";
        QTest::newRow("close task") << 111 << "close" << false << "Czy zamknąć zadanie?";
        QTest::newRow("close group") << 110 << "close" << false << "Czy zamknąć grupę i wszystkie zadania?";
        QTest::newRow("close project")
            << 100 << "close" << true << "Czy zamknąć projekt oraz wszystkie grupy i zadania?";
        QTest::newRow("cancel task") << 111 << "cancel" << false << "Czy anulować zadanie?";
        QTest::newRow("cancel group")
            << 110 << "cancel" << false << "Czy anulować grupę i wszystkie zadania?";
        QTest::newRow("cancel project")
            << 100 << "cancel" << true << "Czy anulować projekt oraz wszystkie grupy i zadania?";
        QTest::newRow("cancel project, option off") << 100 << "cancel" << false << "";
        QTest::newRow("subtree") << 110 << "subtree" << true
                                 << "Czy zmienić statusy dla wskazanej grupy elementów?";
        // Here the option decides although the selected element is a group, so this command
        // follows the option at a lower level than project too.
        QTest::newRow("subtree, option off") << 110 << "subtree" << false << "";
        QTest::newRow("delete task") << 111 << "delete" << true << "Czy na pewno usunąć wskazane zadanie?";
        QTest::newRow("delete group") << 110 << "delete" << true << "Czy na pewno usunąć wskazaną grupę?";
        QTest::newRow("delete project") << 100 << "delete" << true << "Czy na pewno usunąć wskazany projekt?";
        QTest::newRow("delete project, option off") << 100 << "delete" << false << "";
    }
    void questions()
    {
        QFETCH(int, key);
        QFETCH(QString, command);
        QFETCH(bool, confirmOption);
        QFETCH(QString, question);
        TestEnv env;
        fixClock();
        ScriptedMessenger msg;
        Fixture f;
        // Project, group and task start at 1, so that activation would visibly change them if it
        // ran in spite of the answer.
        QVERIFY(f.prepare({"100:1", "110:1", "111:1"}));
        // One flag sets both options: the first governs the status commands, the second the
        // question before a delete. Both are set before the commands object is constructed.
        f.options.potwierdzZmianeStatusu = confirmOption;
        f.options.pytajPrzedKasowaniemWDrzewie = confirmOption;
        TProjectCommands c(*f.db, *f.rights, f.options);
        const QString before = f.statuses();
        // Wraps the choice of command so that all branches give back a TCommandResult. The node is
        // read when the lambda runs, after the messenger has been told how to answer.
        auto run = [&] {
            const TNodeData n = f.node(key);
            if (command == "activate")
                return c.Activate(n);
            if (command == "close")
                return c.Close(n);
            if (command == "cancel")
                return c.Cancel(n);
            if (command == "subtree")
                return c.ChangeSubtreeStatus(n, 3, false);
            return c.Delete(n);
        };
        msg.answerAsk(false);
        const TCommandResult r = run();
        // The messenger would have answered "no", so Done together with an empty call list shows
        // that the command did not ask and did not stop.
        if (question.isEmpty()) {
            QCOMPARE(r, TCommandResult::Done); // no question, the command ran
            QVERIFY(msg.calls.isEmpty());
            return;
        }
        QCOMPARE(r, TCommandResult::Cancelled);
        QCOMPARE(msg.calls.size(), 1);
        QCOMPARE(msg.calls[0].kind, QString("ask"));
        QCOMPARE(msg.calls[0].text, question);
        // A delete uses a different caption from the status commands, which share one.
        QCOMPARE(msg.calls[0].caption, command == "delete" ? QString("Potwierdź") : QString("Pytanie"));
        QCOMPARE(f.statuses(), before);
        QCOMPARE(f.inactiveTerms(), QList<int>{});
        // Counts the tasks as well, since a refused delete must leave all five of them in place.
        QCOMPARE(f.tdb.scalar("SELECT COUNT(*) FROM TASKS").toInt(), 5);
    }

    // A statement that fails in the middle of a cascade leaves nothing half-done.
    void failureRollsBackEverything_data()
    {
        // The trigger column starts with the table name, because the test puts "CREATE TRIGGER
        // TR_TEST FOR " in front of it. A condition on one key lets other rows of the same table
        // through, so the failure can strike after part of the work has been done. The code is
        // looked up in the error log and the prefix in the message shown.
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("command");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("prefix");
        // a task update refused after terms, work, project and groups were changed
        QTest::newRow("close project, task update refused")
            << "TASKS BEFORE UPDATE AS BEGIN IF (NEW.IDTASK = 121) THEN EXCEPTION E_TEST; END" << 100
            << "close" << qint64(352036) << "";
        // Of the two running records on task 111 only 5002 is refused. 5001 must come out of the
        // rollback still running, which the test checks with endedNow().
        QTest::newRow("close group, work refused")
            << "RCP BEFORE UPDATE AS BEGIN IF (NEW.IDRCP = 5002) THEN EXCEPTION E_TEST; END" << 110 << "close"
            << qint64(352028) << "Nie udało się zakończyć czasu pracy. ";
        QTest::newRow("cancel project, task terms refused")
            << "SCHEDULER BEFORE UPDATE AS BEGIN IF (NEW.IDPROJECT = 112) THEN EXCEPTION E_TEST; END" << 100
            << "cancel" << qint64(352044) << "Nie udało się deaktywować terminów dla zadań. ";
        QTest::newRow("close task, its terms refused")
            << "SCHEDULER BEFORE UPDATE AS BEGIN IF (NEW.IDPROJECT = 111) THEN EXCEPTION E_TEST; END" << 111
            << "close" << qint64(352023) << "Nie udało się deaktywować terminów dla zadań. ";
        QTest::newRow("cancel group, group terms refused")
            << "SCHEDULER BEFORE UPDATE AS BEGIN IF (NEW.IDPROJECT = 110) THEN EXCEPTION E_TEST; END" << 110
            << "cancel" << qint64(352045) << "Nie udało się deaktywować terminów dla grupy zadań. ";
        // The statement refused concerns the project, not the task that was selected, so the
        // task's own status and start date must be unchanged as well.
        QTest::newRow("activate task, project refused")
            << "PROJECTS BEFORE UPDATE AS BEGIN EXCEPTION E_TEST; END" << 111 << "activate" << qint64(352020)
            << "";
        // The trigger is the same as in the row before but the expected code differs, so the code
        // depends on the command and not just on the table that failed.
        QTest::newRow("activate group, project refused")
            << "PROJECTS BEFORE UPDATE AS BEGIN EXCEPTION E_TEST; END" << 110 << "activate" << qint64(352015)
            << "";
        QTest::newRow("subtree of a project, tasks refused")
            << "TASKS BEFORE UPDATE AS BEGIN EXCEPTION E_TEST; END" << 100 << "subtree" << qint64(291935)
            << "";
        QTest::newRow("delete project, tasks refused") << "TASKS BEFORE DELETE AS BEGIN EXCEPTION E_TEST; END"
                                                       << 100 << "delete" << qint64(291555) << "";
        QTest::newRow("delete group, tasks refused") << "TASKS BEFORE DELETE AS BEGIN EXCEPTION E_TEST; END"
                                                     << 110 << "delete" << qint64(291908) << "";
    }
    void failureRollsBackEverything()
    {
        QFETCH(QString, trigger);
        QFETCH(int, key);
        QFETCH(QString, command);
        QFETCH(qint64, code);
        QFETCH(QString, prefix);
        TestEnv env;
        fixClock();
        ScriptedMessenger msg;
        Fixture f;
        // The exception has to be created before the trigger that raises it. Both are extra
        // statements, so they come after the setup's updates.
        QVERIFY(f.prepare({"100:1", "110:1", "111:1"}, {"CREATE EXCEPTION E_TEST 'odmowa testowa'",
                                                        "CREATE TRIGGER TR_TEST FOR " + trigger}));
        TProjectCommands c(*f.db, *f.rights, f.options);
        // Statuses and the number of tasks are remembered before the command, so the same
        // comparison serves the rows that change statuses and the ones that delete.
        const QString start = f.statuses();
        const int tasks = f.tdb.scalar("SELECT COUNT(*) FROM TASKS").toInt();
        msg.answerAsk(true);
        const TNodeData n = f.node(key);
        TCommandResult r;
        if (command == "activate")
            r = c.Activate(n);
        else if (command == "close")
            r = c.Close(n);
        else if (command == "cancel")
            r = c.Cancel(n);
        else if (command == "subtree")
            r = c.ChangeSubtreeStatus(n, 4, false);
        else
            r = c.Delete(n);
        // A refused statement has to come back as Failed, distinct from Cancelled, which stands
        // for a "no" from the user.
        QCOMPARE(r, TCommandResult::Failed);
        QCOMPARE(f.statuses(), start);
        QCOMPARE(f.inactiveTerms(), QList<int>{});
        QCOMPARE(f.endedNow(), QList<int>{});
        QCOMPARE(f.column("100.STARTDATE"), 0);
        QCOMPARE(f.column("100.ENDDATE"), 0);
        QCOMPARE(f.column("111.STARTNOTIFY"), 0);
        QCOMPARE(f.column("111.FINISHNOTIFY"), 0);
        QCOMPARE(f.tdb.scalar("SELECT COUNT(*) FROM TASKS").toInt(), tasks);
        QCOMPARE(f.tdb.scalar("SELECT COUNT(*) FROM PROJECTS").toInt(), 2);
        QCOMPARE(f.tdb.scalar("SELECT COUNT(*) FROM MASTERTASKS").toInt(), 3);
        // The error message is the last call; a question may have come before it, so the size of
        // the list is not checked.
        const auto& last = msg.calls.last();
        QCOMPARE(last.caption, QString("Błąd bazy danych"));
        // Where the row has a prefix, it must stand directly before the database's own text; with
        // an empty prefix the check just asks for the word "exception".
        QVERIFY2(last.text.contains(prefix + "exception"), qPrintable(last.text));
        // The log writes the code in brackets, padded with zeros to ten digits: 352036 becomes
        // "[0000352036]".
        QVERIFY2(f.log().contains(QString("[%1]").arg(code, 10, 10, QChar('0'))), qPrintable(f.log()));
        // the transactions are usable again afterwards
        QVERIFY(f.db->GetKey(TKeyFamily::ProjectElements) > 0);
    }

    void deleteRemovesChildrenButKeepsRecords_data()
    {
        // The list names what survives. Deleting a group takes its tasks with it and leaves its
        // project, and deleting a project leaves nothing but the bystander tree.
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<int>>("left"); // elements still there
        QTest::newRow("task") << 111 << QList<int>{100, 110, 112, 113, 120, 121, 200, 210, 211};
        QTest::newRow("group") << 110 << QList<int>{100, 120, 121, 200, 210, 211};
        QTest::newRow("project") << 100 << QList<int>{200, 210, 211};
    }
    void deleteRemovesChildrenButKeepsRecords()
    {
        QFETCH(int, key);
        QFETCH(QList<int>, left);
        TestEnv env;
        fixClock();
        ScriptedMessenger msg;
        Fixture f;
        QVERIFY(f.prepare({}));
        TProjectCommands c(*f.db, *f.rights, f.options);
        msg.answerAsk(true);
        QCOMPARE(c.Delete(f.node(key)), TCommandResult::Done);
        QList<int> present;
        // Collects the keys in the order of kElements, which is why the expected lists are
        // ascending.
        for (int k : kElements)
            if (f.tdb
                    .scalar(QString("SELECT COUNT(*) FROM %1 WHERE %2=%3").arg(table(k), keyColumn(k)).arg(k))
                    .toInt() == 1)
                present << k;
        QCOMPARE(present, left);
        // records of deleted elements stay where they are
        QCOMPARE(f.tdb.scalar("SELECT COUNT(*) FROM NOTES").toInt(), 1);
        // Each row deletes at least task 111, which owns a note, a term and two work records, so
        // the full counts show that deleting an element does not reach these tables.
        QCOMPARE(f.tdb.scalar("SELECT COUNT(*) FROM SCHEDULER").toInt(), kElements.size());
        QCOMPARE(f.tdb.scalar("SELECT COUNT(*) FROM RCP").toInt(), 5);
    }

    // --- adding through the name prompt
    void adding_data()
    {
        // "selected" is the node on which the add command is called and "level" the level of the
        // new element, so 120 with level 1 means a group added while another group is selected.
        // For a project there is no selected node.
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("error"); // empty: added
        QTest::addColumn<QString>("employee");
        QTest::newRow("project") << "admin" << 0 << 0 << "Nowy projekt"
                                 << "Wprowadź nazwę nowego projektu"
                                 << ""
                                 << "";
        // A name made of blanks counts as no name at all.
        QTest::newRow("project without name") << "admin" << 0 << 0 << "   "
                                              << "Wprowadź nazwę nowego projektu"
                                              << "Nie podano nazwy projektu"
                                              << "";
        QTest::newRow("group under a project") << "admin" << 100 << 1 << "Grupa"
                                               << "Wprowadź nazwę nowej grupy zadań"
                                               << ""
                                               << "";
        // The selected node is itself a group, so the new one becomes its neighbour: it must get
        // project 100, which is the projectKey of node 120.
        QTest::newRow("group beside a group") << "admin" << 120 << 1 << "Grupa"
                                              << "Wprowadź nazwę nowej grupy zadań"
                                              << ""
                                              << "";
        QTest::newRow("group without name") << "admin" << 100 << 1 << ""
                                            << "Wprowadź nazwę nowej grupy zadań"
                                            << "Nie podano nazwy grupy"
                                            << "";
        QTest::newRow("task in a group") << "admin" << 110 << 2 << "Zadanie"
                                         << "Wprowadź nazwę nowego zadania"
                                         << ""
                                         << "";
        // The selected task supplies its group: the groupKey of node 121 is 120, and the new task
        // must be stored there.
        QTest::newRow("task beside a task goes to its group") << "admin" << 121 << 2 << "Zadanie"
                                                              << "Wprowadź nazwę nowego zadania"
                                                              << ""
                                                              << "";
        QTest::newRow("task without name") << "admin" << 110 << 2 << " "
                                           << "Wprowadź nazwę nowego zadania"
                                           << "Nie podano nazwy zadania"
                                           << "";
        // This is the row with a login. The new task must carry the employee key E1 of that user,
        // whereas the other rows for tasks expect no employee.
        QTest::newRow("ordinary user's task is his own") << "jan" << 110 << 2 << "Moje"
                                                         << "Wprowadź nazwę nowego zadania"
                                                         << ""
                                                         << "E1";
    }
    void adding()
    {
        QFETCH(QString, user);
        QFETCH(int, selected);
        QFETCH(int, level);
        QFETCH(QString, name);
        QFETCH(QString, prompt);
        QFETCH(QString, error);
        QFETCH(QString, employee);
        TestEnv env;
        fixClock();
        ScriptedMessenger msg;
        Fixture f;
        // The employee, the login and the parameter are inserted for every row, but they take
        // effect through the calls below, which run for "jan" alone. For "admin" nobody logs in
        // and the rights object stays as it was constructed.
        QVERIFY(f.prepare(
            {}, {"INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('E1', 'Jan', "
                 "'Kowalski', 'N')",
                 "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES ('jan', 'E1', 'j', 'T')",
                 "INSERT INTO SYSTEMPARAMS (ID, IVALUE) VALUES ('GLOBALPARAM15', 1)"}));
        if (user == "jan") {
            // The login comes first and the global parameters are loaded after it; both have to
            // happen before the commands object uses the rights.
            QVERIFY(f.rights->LogIn("jan", "j"));
            f.rights->LoadGlobalParams();
        }
        TProjectCommands c(*f.db, *f.rights, f.options);
        // Scripts an accepted prompt with this name as the typed text. The test for a cancelled
        // prompt passes false instead.
        msg.answerPrompt(true, name);
        int key = 0;
        if (level == 0)
            key = c.AddProject();
        else if (level == 1)
            key = c.AddGroup(f.node(selected));
        else
            key = c.AddTask(f.node(selected));
        QCOMPARE(msg.calls.first().kind, QString("prompt"));
        QCOMPARE(msg.calls.first().text, prompt);
        // All three prompts limit the name to 200 characters.
        QCOMPARE(msg.lastMaxLength, 200);
        // A missing name is reported after the prompt and yields key 0, the value that stands for
        // "nothing added".
        if (!error.isEmpty()) {
            QCOMPARE(key, 0);
            QCOMPARE(msg.calls.last().caption, QString("Błąd"));
            QCOMPARE(msg.calls.last().text, error);
            // The fixture holds 2 projects, 3 groups and 5 tasks, 10 rows in all, so the sum shows
            // at once that no table gained a row.
            QCOMPARE(f.tdb.scalar("SELECT COUNT(*) FROM PROJECTS").toInt() +
                         f.tdb.scalar("SELECT COUNT(*) FROM MASTERTASKS").toInt() +
                         f.tdb.scalar("SELECT COUNT(*) FROM TASKS").toInt(),
                     10);
            return;
        }
        QVERIFY(key > 0);
        // Supplies the expected parent keys for groups and tasks. The branch for projects does not
        // use it.
        const TNodeData parent = f.node(selected);
        if (level == 0) {
            QCOMPARE(
                f.tdb.scalar(QString("SELECT NAME FROM PROJECTS WHERE IDPROJECT=%1").arg(key)).toString(),
                name);
            // New projects and groups start at status 1, prepared, and not at the 2 that the
            // seeded elements have.
            QCOMPARE(f.tdb.scalar(QString("SELECT STATUS FROM PROJECTS WHERE IDPROJECT=%1").arg(key)).toInt(),
                     1);
            QCOMPARE(
                f.tdb.scalar(QString("SELECT DEATHLINE FROM PROJECTS WHERE IDPROJECT=%1").arg(key)).toInt(),
                0);
        } else if (level == 1) {
            QCOMPARE(f.tdb.scalar(QString("SELECT IDPROJECT FROM MASTERTASKS WHERE IDMASTERTASK=%1").arg(key))
                         .toInt(),
                     parent.projectKey);
            QCOMPARE(f.tdb.scalar(QString("SELECT STATUS FROM MASTERTASKS WHERE IDMASTERTASK=%1").arg(key))
                         .toInt(),
                     1);
        } else {
            QCOMPARE(f.tdb.scalar(QString("SELECT IDMASTERTASK FROM TASKS WHERE IDTASK=%1").arg(key)).toInt(),
                     parent.groupKey);
            QCOMPARE(f.tdb.scalar(QString("SELECT IDPROJECT FROM TASKS WHERE IDTASK=%1").arg(key)).toInt(),
                     parent.projectKey);
            QCOMPARE(
                f.tdb.scalar(QString("SELECT IDEMPLOYEE FROM TASKS WHERE IDTASK=%1").arg(key)).toString(),
                employee);
            // A new task has no start date, since that is written by activation.
            QCOMPARE(f.tdb.scalar(QString("SELECT STARTNOTIFY FROM TASKS WHERE IDTASK=%1").arg(key)).toInt(),
                     0);
        }
    }

    void cancelledPromptAddsNothing()
    {
        TestEnv env;
        fixClock();
        ScriptedMessenger msg;
        Fixture f;
        QVERIFY(f.prepare({}));
        TProjectCommands c(*f.db, *f.rights, f.options);
        // The prompt is dismissed, which must give key 0 without an error message.
        msg.answerPrompt(false);
        QCOMPARE(c.AddProject(), 0);
        QCOMPARE(c.AddGroup(f.node(111)), 0); // a task node takes no group: no prompt at all
        // The single call is the prompt of AddProject(), so neither the cancelled prompt nor the
        // refused group led to a further message.
        QCOMPARE(msg.calls.size(), 1);
        QCOMPARE(f.tdb.scalar("SELECT COUNT(*) FROM PROJECTS").toInt(), 2);
    }

    // --- saving the detail tabs
    void saveTask_data()
    {
        // The two flags say whether the field can be edited on the tab. The test types a new
        // status and employee in every row, so a value that was not stored shows that the flag
        // held it back.
        QTest::addColumn<bool>("statusEditable");
        QTest::addColumn<bool>("employeeEditable");
        QTest::addColumn<QString>("newEmployee");
        QTest::addColumn<int>("storedStatus");
        QTest::addColumn<QString>("storedEmployee");
        QTest::addColumn<QList<int>>("ended");
        QTest::newRow("all editable, employee changed")
            << true << true << "E2" << 3 << "E2" << QList<int>{5001};
        // Status 3 is stored but no work ends, so saving a status on the tab does not have the
        // side effects of the close command.
        QTest::newRow("same employee") << true << true << "E1" << 3 << "E1" << QList<int>{};
        QTest::newRow("status field disabled") << false << true << "E1" << 2 << "E1" << QList<int>{};
        // E2 is typed into a disabled field, so E1 remains and, as nobody is replaced, E1's work
        // goes on.
        QTest::newRow("employee field disabled") << true << false << "E2" << 3 << "E1" << QList<int>{};
        // Removing the employee counts as a change too: the field becomes empty and E1's work 5001
        // ends.
        QTest::newRow("nobody responsible any more") << true << true << "" << 3 << "" << QList<int>{5001};
    }
    void saveTask()
    {
        QFETCH(bool, statusEditable);
        QFETCH(bool, employeeEditable);
        QFETCH(QString, newEmployee);
        QFETCH(int, storedStatus);
        QFETCH(QString, storedEmployee);
        QFETCH(QList<int>, ended);
        TestEnv env;
        fixClock();
        ScriptedMessenger msg;
        Fixture f;
        QVERIFY(f.prepare({}));
        TTaskDetails d;
        QCOMPARE(LoadTaskDetails(*f.db, 111, &d), TLoadResult::Loaded);
        QCOMPARE(d.projectName, QString("P"));
        QCOMPARE(d.groupName, QString("G1"));
        QCOMPARE(d.employee, QString("E1"));
        // The untouched copy is what the save compares with the database row, so it has to be
        // taken before the edits below.
        const TTaskDetails loaded = d;
        d.name = "Nowa nazwa";
        d.deadline = 20270131;
        d.status = 3;
        d.employee = newEmployee;
        d.description = "linia 1\nlinia 2";
        // The members are set by position, the flag for the status first. The overwrite flag is
        // left at its default.
        const TDetailSaveOptions how{statusEditable, employeeEditable};
        QCOMPARE(SaveTaskDetails(*f.db, 111, loaded, d, how).result, TSaveResult::Saved);
        TTaskDetails back;
        // Loads into a fresh object, so the values compared come from the database and not from
        // the edited copy.
        QCOMPARE(LoadTaskDetails(*f.db, 111, &back), TLoadResult::Loaded);
        QCOMPARE(back.name, QString("Nowa nazwa"));
        QCOMPARE(back.deadline, 20270131);
        QCOMPARE(back.status, storedStatus);
        QCOMPARE(back.employee, storedEmployee);
        QCOMPARE(back.description, QString("linia 1\nlinia 2"));
        // only the previous employee's running work on this task ends
        QCOMPARE(f.endedNow(), ended);
        // E2 also works on the task but is not the employee being replaced, so this record must
        // still be running.
        QCOMPARE(f.tdb.scalar("SELECT DATEEND FROM RCP WHERE IDRCP=5002").toInt(), 0);
    }

    // Two workstations, two data modules on one database file. Workstation 2 loaded
    // a detail tab, workstation 1 then changed the element through its own tab or a
    // status command, and workstation 2 saves. The save compares the row with what
    // its tab loaded: it writes nothing but names the changed fields, or with
    // "Zapisz mimo to" writes what its user changed, never the status another
    // workstation's command set.
    void detailSaveMeetsAnotherWorkstation_data()
    {
        // In the commands "cancel:110" and "close:100" the number is the element the command runs
        // on, which may be the parent of the one shown on the tab. Row texts such as "nazwa 1||2"
        // have an empty middle part because the seed gives no description.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("first");  // workstation 1: rename, describe, cancel, close, none
        QTest::addColumn<QString>("second"); // what workstation 2 typed: describe, rename, status:<s>
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<int>("result"); // TSaveResult
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QString>("row"); // NAME|DESCRIPTION|STATUS afterwards
        const int saved = int(TSaveResult::Saved), changed = int(TSaveResult::Changed);
        QTest::newRow("nothing meanwhile")
            << 111 << "none"
            << "describe" << false << saved << QStringList{} << "T111|opis 2|2";
        QTest::newRow("renamed meanwhile")
            << 111 << "rename"
            << "describe" << false << changed << QStringList{"Nazwa zadania"} << "nazwa 1||2";
        // Changes of both workstations end up in the row: the name typed at the first and the
        // description typed at the second. The changed field is still reported although the result
        // is Saved.
        QTest::newRow("renamed meanwhile, saved anyway")
            << 111 << "rename"
            << "describe" << true << saved << QStringList{"Nazwa zadania"} << "nazwa 1|opis 2|2";
        // When both changed the same field, an overwrite lets the second workstation win.
        QTest::newRow("both renamed, saved anyway")
            << 111 << "rename"
            << "rename" << true << saved << QStringList{"Nazwa zadania"} << "nazwa 2||2";
        QTest::newRow("group cancelled meanwhile")
            << 111 << "cancel:110"
            << "rename" << false << changed << QStringList{"Status zadania"} << "T111||4";
        QTest::newRow("group cancelled meanwhile, saved anyway")
            << 111 << "cancel:110"
            << "rename" << true << saved << QStringList{"Status zadania"} << "nazwa 2||4";
        // Status 3 was typed and the overwrite was requested, yet the row keeps 4: the cancel of
        // the group outranks a typed status. Writing 3 would leave an unfinished cancellation, a
        // task that is not cancelled in a cancelled group.
        QTest::newRow("status typed, group cancelled meanwhile, saved anyway")
            << 111 << "cancel:110"
            << "status:3" << true << saved << QStringList{"Status zadania"} << "T111||4";
        QTest::newRow("status typed, nothing meanwhile")
            << 111 << "none"
            << "status:3" << false << saved << QStringList{} << "T111||3";
        QTest::newRow("group described meanwhile")
            << 110 << "describe"
            << "rename" << false << changed << QStringList{"Opis grupy zadań"} << "G1|opis 1|2";
        // The close wrote two columns, the end date and the status, so both field names are
        // reported, in this order.
        QTest::newRow("project closed meanwhile")
            << 100 << "close:100"
            << "describe" << false << changed << QStringList{"Data zakończenia", "Status projektu"} << "P||3";
        QTest::newRow("project closed meanwhile, saved anyway")
            << 100 << "close:100"
            << "describe" << true << saved << QStringList{"Data zakończenia", "Status projektu"}
            << "P|opis 2|3";
    }
    void detailSaveMeetsAnotherWorkstation()
    {
        QFETCH(int, key);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, overwrite);
        QFETCH(int, result);
        QFETCH(QStringList, changed);
        QFETCH(QString, row);
        TestEnv env;
        fixClock();
        ScriptedMessenger msg;
        Fixture f;
        QVERIFY(f.prepare({}));
        f.options.potwierdzZmianeStatusu = true;
        // Workstation 1 has its own database object and rights object on the same database;
        // workstation 2 uses those of the Fixture.
        TmyDataBase other;
        QVERIFY(other.OpenDatabase(f.tdb.location(), f.tdb.user(), f.tdb.password()));
        TUserRightsFactory otherRights(other);
        // Fixed before the lambdas below, which use it to pick the project, group or task version
        // of each operation.
        const int level = f.node(key).level;

        // One element's tab on a data module: loaded, edited and saved.
        struct Tab {
            TProjectDetails p;
            TGroupDetails g;
            TTaskDetails t;
        };
        auto load = [&](TmyDataBase& db, Tab* tab) {
            if (level == 0)
                return LoadProjectDetails(db, key, &tab->p) == TLoadResult::Loaded;
            if (level == 1)
                return LoadGroupDetails(db, key, &tab->g) == TLoadResult::Loaded;
            return LoadTaskDetails(db, key, &tab->t) == TLoadResult::Loaded;
        };
        // Picks the field of the structure that belongs to the level and writes the new text with
        // the number of the workstation, so the stored row tells whose change it was.
        auto edit = [&](Tab* tab, const QString& what, const QString& value) {
            QString* name = level == 0 ? &tab->p.name : level == 1 ? &tab->g.name : &tab->t.name;
            QString* description = level == 0   ? &tab->p.description
                                   : level == 1 ? &tab->g.description
                                                : &tab->t.description;
            int* status = level == 0 ? &tab->p.status : level == 1 ? &tab->g.status : &tab->t.status;
            if (what == "rename")
                *name = "nazwa " + value;
            else if (what == "describe")
                *description = "opis " + value;
            else if (what.startsWith("status:"))
                *status = what.section(':', 1).toInt();
        };
        // Passes the state as loaded and the state as edited. The difference between the two is
        // what the user changed, and the difference between the first and the row is what someone
        // else changed.
        auto save = [&](TmyDataBase& db, const Tab& loaded, const Tab& edited, bool anyway) {
            const TDetailSaveOptions how{.overwrite = anyway};
            if (level == 0)
                return SaveProjectDetails(db, key, loaded.p, edited.p, how);
            if (level == 1)
                return SaveGroupDetails(db, key, loaded.g, edited.g, how);
            return SaveTaskDetails(db, key, loaded.t, edited.t, how);
        };

        // Has to be loaded before workstation 1 acts. Loaded afterwards, the copy would match the
        // row and there would be no conflict to detect.
        Tab loaded2;
        QVERIFY(load(*f.db, &loaded2)); // workstation 2 shows the tab
        if (first == "rename" || first == "describe") {
            Tab loaded1;
            QVERIFY(load(other, &loaded1));
            Tab edited1 = loaded1;
            edit(&edited1, first, "1");
            // Workstation 1 saves without overwriting and must succeed, as nothing has changed
            // since its own load.
            QCOMPARE(save(other, loaded1, edited1, false).result, TSaveResult::Saved);
        } else if (first != "none") {
            // The command runs on the connection of workstation 1, so workstation 2 learns of the
            // change from the row alone.
            TProjectCommands c(other, otherRights, f.options);
            msg.answerAsk(true);
            const TNodeData n = f.node(first.section(':', 1).toInt());
            QCOMPARE(first.startsWith("cancel") ? c.Cancel(n) : c.Close(n), TCommandResult::Done);
        }
        Tab edited2 = loaded2;
        edit(&edited2, second, "2");
        const TDetailSaveOutcome r = save(*f.db, loaded2, edited2, overwrite);
        QCOMPARE(int(r.result), result);
        QCOMPARE(r.changedFields, changed);
        const QString where = QString(" FROM %1 WHERE %2=%3").arg(table(key), keyColumn(key)).arg(key);
        // Joins name, description and status with bars, so the last part of "nazwa 1|opis 2|2" is
        // the status. Null columns become empty parts.
        QCOMPARE(QStringList({f.tdb.scalar("SELECT NAME" + where).toString(),
                              f.tdb.scalar("SELECT DESCRIPTION" + where).toString(),
                              f.tdb.scalar("SELECT STATUS" + where).toString()})
                     .join('|'),
                 row);
        // no active task is left in a cancelled group
        QCOMPARE(
            f.tdb
                .scalar("SELECT COUNT(*) FROM TASKS T JOIN MASTERTASKS M ON M.IDMASTERTASK=T.IDMASTERTASK "
                        "WHERE M.STATUS=4 AND T.STATUS<>4")
                .toInt(),
            0);
        QVERIFY2(msg.calls.size() <= 1, qPrintable(msg.texts().join(" / "))); // only the command's question
    }

    // A responsible employee changed meanwhile and changed again with "Zapisz mimo
    // to": the work that ends is that of the employee the save replaces.
    void employeeReplacedMeanwhile()
    {
        TestEnv env;
        fixClock();
        ScriptedMessenger msg;
        Fixture f;
        QVERIFY(
            f.prepare({}, {"INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME) VALUES ('E3', 'Ewa', 'C')"}));
        TmyDataBase other;
        QVERIFY(other.OpenDatabase(f.tdb.location(), f.tdb.user(), f.tdb.password()));
        // Both workstations load before either saves, so both hold E1 as the responsible employee.
        TTaskDetails loaded2, loaded1;
        QCOMPARE(LoadTaskDetails(*f.db, 111, &loaded2), TLoadResult::Loaded);
        QCOMPARE(LoadTaskDetails(other, 111, &loaded1), TLoadResult::Loaded);
        TTaskDetails edited1 = loaded1;
        edited1.employee = "E2"; // E1's running work (5001) ends
        QCOMPARE(SaveTaskDetails(other, 111, loaded1, edited1, {}).result, TSaveResult::Saved);
        QCOMPARE(f.endedNow(), QList<int>{5001});
        TTaskDetails edited2 = loaded2;
        edited2.employee = "E3";
        // The row now says E2 while this copy was loaded with E1, so the save is refused and names
        // the field.
        const TDetailSaveOutcome r = SaveTaskDetails(*f.db, 111, loaded2, edited2, {});
        QCOMPARE(r.result, TSaveResult::Changed);
        QCOMPARE(r.changedFields, QStringList{"Pracownik odpowiedzialny"});
        QCOMPARE(f.tdb.scalar("SELECT IDEMPLOYEE FROM TASKS WHERE IDTASK=111").toString(), QString("E2"));
        // The refused save must not have ended any work either, so the list is the same as before
        // it.
        QCOMPARE(f.endedNow(), QList<int>{5001});
        TTaskDetails stored;
        // The same two copies again, this time with the overwrite. The last argument receives the
        // state as it was stored, which lets the caller see E3 without another load.
        QCOMPARE(SaveTaskDetails(*f.db, 111, loaded2, edited2, {.overwrite = true}, &stored).result,
                 TSaveResult::Saved);
        QCOMPARE(stored.employee, QString("E3"));
        QCOMPARE(f.tdb.scalar("SELECT IDEMPLOYEE FROM TASKS WHERE IDTASK=111").toString(), QString("E3"));
        // The work to end is found through the employee in the row, E2. Going by the loaded copy
        // would have picked E1, whose work had ended already, and left 5002 running.
        QCOMPARE(f.endedNow(), (QList<int>{5001, 5002})); // E2's work on the task ended too
    }

    void saveAndLoadProjectAndGroup()
    {
        TestEnv env;
        fixClock();
        ScriptedMessenger msg;
        Fixture f;
        QVERIFY(f.prepare({"100.DEATHLINE=20270101"}));
        TProjectDetails p;
        QCOMPARE(LoadProjectDetails(*f.db, 100, &p), TLoadResult::Loaded);
        QCOMPARE(p.deadline, 20270101);
        TProjectDetails loaded = p;
        p.deadline = 0; // an empty deadline field
        p.startDate = 20261201;
        p.status = 4;
        // Status 4 was typed but the field counts as disabled, so the save stores the other fields
        // and leaves the status.
        QCOMPARE(SaveProjectDetails(*f.db, 100, loaded, p, {.statusEditable = false}).result,
                 TSaveResult::Saved);
        QCOMPARE(f.column("100.DEATHLINE"), 0);
        QCOMPARE(f.column("100.STARTDATE"), 20261201);
        QCOMPARE(f.status(100), 2); // status field disabled: kept
        // The save above changed the row, so the baseline is loaded again. With the old one the
        // next save would take its own earlier changes for those of someone else.
        QCOMPARE(LoadProjectDetails(*f.db, 100, &loaded), TLoadResult::Loaded);
        // The same edited copy with the default options, under which the status can be edited, so
        // this time 4 is written.
        QCOMPARE(SaveProjectDetails(*f.db, 100, loaded, p, {}).result, TSaveResult::Saved);
        QCOMPARE(f.status(100), 4);
        TGroupDetails g;
        QCOMPARE(LoadGroupDetails(*f.db, 120, &g), TLoadResult::Loaded);
        QCOMPARE(g.projectName, QString("P"));
        const TGroupDetails loadedGroup = g;
        g.name = "Zmieniona";
        g.status = 3;
        QCOMPARE(SaveGroupDetails(*f.db, 120, loadedGroup, g, {}).result, TSaveResult::Saved);
        QCOMPARE(f.tdb.scalar("SELECT NAME FROM MASTERTASKS WHERE IDMASTERTASK=120").toString(),
                 QString("Zmieniona"));
        QCOMPARE(f.status(120), 3);
        // A key without a row gives Missing, and the check after it shows that this is reported
        // through the result and not through a message.
        QCOMPARE(LoadGroupDetails(*f.db, 999, &g), TLoadResult::Missing);
        QVERIFY(msg.calls.isEmpty());
    }
};

// Runs without a GUI application; the dialogs of the commands end up in the scripted messenger.
QTEST_GUILESS_MAIN(TestProjectCommands)
#include "tst_projectcommands.moc"
