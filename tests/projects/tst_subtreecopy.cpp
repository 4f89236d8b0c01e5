/*
 * Checks that a project, group or task, with everything below it, is copied correctly inside a
 * database filled with known rows. A case builds a Fixture, calls prepare to seed and open the
 * database, runs Paste on a TSubtreeCopy, then judges the outcome by SQL read back from the
 * tables, the messages shown and the error log. Expected values are literals that depend on three
 * shared facts: the seeded keys, the first new key 10000 and a clock fixed at 2026-12-16. A change
 * to the seed data therefore shifts the expected counts and rows of many cases at once.
 */
#include "Clock.h"
#include "DataBase.h"
#include "ErrorLog.h"
#include "Options.h"
#include "ScriptedMessenger.h"
#include "SubtreeCopy.h"
#include "TestDatabase.h"
#include "TestEnv.h"

#include <QtTest>

#include <optional>

namespace
{
// Must stay the same day as the one init gives to Clock: shiftDate passes this constant in
// directly, while Paste is expected to arrive at the same date by itself.
const int kToday = 20261216;
// The counting and level checks treat these five tables alike, so a table added here needs
// IDPROJECT and ASSIGNEDTO columns and one seeded row for each of the nine elements of project
// 100; otherwise counts reports a mismatch.
const QStringList kRecordTables{"NOTES", "SCHEDULER", "MEETINGS", "PROBLEMREPORTS", "PROGRESSREPORTS"};

// Each case gets a fresh database:
//   100 project "P" (2 members)   110 group: 111, 112, 113 tasks   120 group: 121, 122, 123 tasks
//   200 project "Q"               210 group: 211 task
// Every element of 100 has one record of each kind (ASSIGNEDTO = its level); task 111 has
// work time and every task an employee. New keys start at 10000.
struct Fixture {
    // Declared before db, and members are destroyed in reverse order, so the data module goes away
    // before the database it is attached to.
    TestDatabase tdb;
    // Stays empty until prepare has seeded the tables; dereferencing it is valid only after
    // prepare has returned true.
    std::optional<TmyDataBase> db;
    ProgramOptions options;

    // Returns false on the first step that fails, after a warning with the reason, except that a
    // failed OpenDatabase gives just false. The statements in extra run last, so they can alter
    // seeded rows or add triggers that the seeding itself must not set off.
    bool prepare(const QStringList& extra = {})
    {
        if (!tdb.ok()) {
            qWarning() << tdb.error();
            return false;
        }
        // Parents come before the rows that name them. No seeded element has status 1, so a copy
        // that merely kept the old status would be noticed. Group 110 has no description while 120
        // has one, and member E2 has a NULL rights group while E1 has 5, which lets the cases tell
        // a copied NULL from a copied value.
        QStringList s{
            "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE, DESCRIPTION) "
            "VALUES (100, 'P', 2, 20260131, 20261231, 0, 'opis')",
            "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE) VALUES (200, "
            "'Q', 3, 0, 0, 0)",
            "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (110, 100, 'G1', 2)",
            "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS, DESCRIPTION) VALUES (120, "
            "100, 'G2', 3, 'g2')",
            "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS) VALUES (210, 200, 'H1', 2)",
            "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (100, 'E1', 5)",
            "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (100, 'E2', NULL)",
            "INSERT INTO RCP VALUES (5001, 111, 'E1', 20261216, 800, 0, 0)"};
        // task dates: 113 has no start at all (NULL), 122 an impossible deadline, 123 none
        const QList<std::tuple<int, int, QString, QString, QString>> tasks{
            {111, 110, "20260101", "20260131", "20260228"},
            {112, 110, "0", "0", "20261231"},
            {113, 110, "NULL", "0", "20260315"},
            {121, 120, "20260301", "20260331", "20260331"},
            {122, 120, "0", "0", "20240231"},
            {123, 120, "0", "0", "0"},
            {211, 210, "0", "0", "0"}};
        // The dates are put in as bare text, which is how NULL can stand beside numbers. The first
        // arg fills all three uses of %1, so task 122 gets the name 'T122' and the description
        // 'd122'. The project comes from the group by integer division: 210 / 100 * 100 = 200.
        for (const auto& [t, g, start, finish, dead] : tasks)
            s << QString("INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, STARTNOTIFY, "
                         "FINISHNOTIFY, DEATHLINE, IDEMPLOYEE, DESCRIPTION) VALUES (%1, %2, %3, 'T%1', 2, "
                         "%4, %5, "
                         "%6, 'E1', 'd%1')")
                     .arg(t)
                     .arg(g)
                     .arg(g / 100 * 100)
                     .arg(start, finish, dead);
        // In the record tables IDPROJECT holds the key of the element that owns the record, which
        // may be a group or a task as well as a project. The level is read from the trailing
        // zeros: 100 gives 0, 120 gives 1, 122 gives 2. Record keys are an offset plus the element
        // key, such as 3111 or 7123, and stay below 10000, so a key of 10000 or more marks a copy.
        for (int k : {100, 110, 111, 112, 113, 120, 121, 122, 123}) {
            const int level = k % 100 == 0 ? 0 : (k % 10 == 0 ? 1 : 2);
            // One note without a user group among eight with 7 shows whether a NULL in a record
            // column survives the copy.
            const QString group = k == 111 ? "NULL" : "7";
            s << QString(
                     "INSERT INTO NOTES (IDNOTE, IDPROJECT, IDDICNOTETYPE, IDDICUSERGROUP, NOTEDATE, NAME, "
                     "BODY, ASSIGNEDTO, DONE) VALUES (%1, %2, 3, %3, 20260105, 'n%2', NULL, %4, 'N')")
                     .arg(3000 + k)
                     .arg(k)
                     .arg(group)
                     .arg(level)
              << QString("INSERT INTO SCHEDULER (IDTERM, IDPROJECT, NAME, TERMDATE, IDDICTERMTYPE, BODY, "
                         "ASSIGNEDTO, DONE) VALUES (%1, %2, 's', 20260110, 4, 'b', %3, 'T')")
                     .arg(4000 + k)
                     .arg(k)
                     .arg(level)
              << QString(
                     "INSERT INTO MEETINGS (IDMEETING, IDPROJECT, NAME, MEETINGDATE, MEETINGTIME, "
                     "PLANNEDDURATION, IDDICMEETTYPE, BODY, ASSIGNEDTO, DONE) VALUES (%1, %2, 'm', 20260111, "
                     "930, '1h', 5, 'b', %3, 'N')")
                     .arg(5000 + k)
                     .arg(k)
                     .arg(level)
              << QString(
                     "INSERT INTO PROBLEMREPORTS (IDPROBLEM, IDPROJECT, NAME, REPORTDATE, IDDICPROBLEMKIND, "
                     "BODY, IDDICPRIORITY, SOLVED, ASSIGNEDTO) VALUES (%1, %2, 'p', 20260112, 6, 'b', 8, "
                     "'N', "
                     "%3)")
                     .arg(6000 + k)
                     .arg(k)
                     .arg(level)
              << QString(
                     "INSERT INTO PROGRESSREPORTS (IDPROGRESS, IDPROJECT, MILESTONEDATE, MILESTONETERM, LP, "
                     "MILESTONE, BODY, REACHED, ASSIGNEDTO) VALUES (%1, %2, 20260113, 20260120, 1, 'e', 'b', "
                     "'N', %3)")
                     .arg(7000 + k)
                     .arg(k)
                     .arg(level);
        }
        QStringList gens;
        // The sequences are moved far above the seeded keys. Cases rely on this twice: they look
        // up the top copy under 10000 and separate new rows from old ones by that limit.
        for (int n = 2; n <= 7; ++n)
            gens << QString("ALTER SEQUENCE GEN_KEY_%1 RESTART WITH 9999").arg(n);
        QString err;
        // The order matters: a trigger from extra that refuses inserts would otherwise stop the
        // seeding, and an UPDATE from extra needs the rows to be there. The chain stops at the
        // first failure, so err holds that one's text.
        if (!tdb.exec(gens, &err) || !tdb.exec(s, &err) || (!extra.isEmpty() && !tdb.exec(extra, &err))) {
            qWarning() << err;
            return false;
        }
        db.emplace();
        return db->OpenDatabase(tdb.location(), tdb.user(), tdb.password());
    }

    // Builds a tree node from the key alone, without reading the database, so a node can describe
    // an element that has since been deleted. Integer division gives the parents: 122 yields
    // project 100, group 120 and level 2; 120 yields project 100 and level 1. Levels without a key
    // get 0.
    static TNodeData node(int key, int status = 2)
    {
        if (key % 100 == 0)
            return {key, key, 0, 0, status, 0};
        if (key % 10 == 0)
            return {key, key / 100 * 100, key, 0, status, 1};
        return {key, key / 100 * 100, key / 10 * 10, key, status, 2};
    }
    // Takes the level from node, so the copied element and the selected node follow the same key
    // scheme.
    static TCopySource source(int key) { return {key, node(key).level}; }

    // Every row of a query, columns joined by '|', NULL shown as "NULL".
    QStringList rows(const QString& sql) const
    {
        // Reads through a connection of its own in a read committed transaction, so a row the
        // copier has written but not committed is not seen and the checks judge only what was
        // really saved.
        TDbConnection c;
        c.attach(tdb.location(), tdb.user(), tdb.password());
        TDbTransaction tr(&c, Tpb::readCommittedRead());
        tr.start();
        QStringList r;
        {
            // The inner block ends the statement's life before its transaction is committed and
            // the connection detached.
            TDbStatement q(&c, &tr);
            q.setSQL(sql);
            q.execute();
            while (q.fetch()) {
                QStringList cols;
                // A NULL is written out as a word because toString would turn it into an empty
                // text, the same as an empty column.
                for (int i = 0; i < q.columnCount(); ++i)
                    cols << (q.value(i).isNull() ? QString("NULL") : q.value(i).toString());
                r << cols.join('|');
            }
            q.close();
        }
        tr.commit();
        c.detach();
        return r;
    }
    int count(const QString& table, const QString& where = QString()) const
    {
        return tdb.scalar("SELECT COUNT(*) FROM " + table + (where.isEmpty() ? QString() : " WHERE " + where))
            .toInt();
    }
    // "P G T R M": element and record counts (R: each record kind has the same count)
    QString counts() const
    {
        // The kinds are compared first so that one number can stand for the five tables. If they
        // differ, the returned text cannot equal an expected string of five numbers, and the
        // failed comparison shows why.
        QList<int> records;
        for (const QString& t : kRecordTables)
            records << count(t);
        for (int r : records)
            if (r != records[0])
                return "record kinds differ";
        return QString("%1 %2 %3 %4 %5")
            .arg(count("PROJECTS"))
            .arg(count("MASTERTASKS"))
            .arg(count("TASKS"))
            .arg(records[0])
            .arg(count("PROJMEMBERS"));
    }
    QString log() const { return QString::fromUtf8(ReadAll(ErrorLogPath())); }
};
// The counts right after prepare: projects 100 and 200, groups 110, 120 and 210, seven tasks, nine
// records of a kind and two members. Cases that must write nothing compare with this.
const QString kStart = "2 3 7 9 2";
} // namespace

// The slots ending in _data supply rows to the test of the same name. Test functions share no
// database: each one that needs it makes its own environment, messenger and Fixture on the stack,
// so they can run in any order.
class TestSubtreeCopy : public QObject
{
    Q_OBJECT
private:
    // Lives from before the first test to after the last one, while most tests add a local TestEnv
    // on top of it.
    TestEnv* m_env = nullptr;

private slots:
    void initTestCase() { m_env = new TestEnv; }
    void cleanupTestCase()
    {
        // The fixed time is global state, so it is undone once the tests are over.
        Clock::reset();
        delete m_env;
    }
    // Runs before each test row. With the day held still, "today plus 2 days" can be written as
    // 20261218 in the expected rows.
    void init() { Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(10, 30))); }

    // Where a copy lands, what it adds and which node the tree selects afterwards.
    void paste_data()
    {
        // The counts follow from the size of the subtree. Project 100 adds 1 project, 2 groups, 6
        // tasks, 9 records of a kind and 2 members, turning 2 3 7 9 2 into 3 5 13 18 4. A group
        // adds itself, 3 tasks and 4 records of a kind, giving 2 4 10 13 2. A task adds itself and
        // one record of a kind. A select of -1 means that the paste is expected to do nothing.
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("prefixOption");
        QTest::addColumn<QString>("after");     // counts "P G T R M"
        QTest::addColumn<QString>("topName");   // name of the pasted top node
        QTest::addColumn<int>("select");        // 0: the new project
        QTest::addColumn<QString>("newParent"); // parent keys of the new top node
        QTest::newRow("project, whatever the selection") << 100 << 211 << true << "3 5 13 18 4"
                                                         << "KOPIA_P" << 0 << "";
        QTest::newRow("project without the prefix") << 100 << 100 << false << "3 5 13 18 4"
                                                    << "P" << 0 << "";
        QTest::newRow("group onto a project") << 110 << 200 << true << "2 4 10 13 2"
                                              << "KOPIA_G1" << 200 << "200";
        QTest::newRow("group onto a group: its project") << 120 << 210 << true << "2 4 10 13 2"
                                                         << "KOPIA_G2" << 200 << "200";
        QTest::newRow("group into its own project") << 110 << 100 << false << "2 4 10 13 2"
                                                    << "G1" << 100 << "100";
        QTest::newRow("task onto a group") << 111 << 210 << true << "2 3 8 10 2"
                                           << "KOPIA_T111" << 210 << "210|200";
        QTest::newRow("task onto a task: that task's group") << 112 << 211 << true << "2 3 8 10 2"
                                                             << "KOPIA_T112" << 210 << "210|200";
        QTest::newRow("task onto a project: nothing") << 111 << 200 << true << kStart << "" << -1 << "";
        QTest::newRow("group onto a task: nothing") << 110 << 211 << true << kStart << "" << -1 << "";
    }
    // One body serves the three levels: the source's level picks the table, key column and parent
    // columns to check. Rows that expect no paste end early, after the counts and the silence of
    // the messenger have been checked.
    void paste()
    {
        QFETCH(int, source);
        QFETCH(int, selected);
        QFETCH(bool, prefixOption);
        QFETCH(QString, after);
        QFETCH(QString, topName);
        QFETCH(int, select);
        QFETCH(QString, newParent);
        TestEnv env;
        ScriptedMessenger msg;
        Fixture f;
        QVERIFY(f.prepare());
        f.options.dodajSlowoKopiuj = prefixOption;
        TSubtreeCopy copy(*f.db, f.options);
        const TPasteResult r =
            copy.Paste(Fixture::source(source), Fixture::node(selected), TPasteMode::Plain);
        QCOMPARE(f.counts(), after);
        // Silence is required both for a successful paste and for a selection that cannot take the
        // source; neither is worth a message.
        QVERIFY2(msg.calls.isEmpty(), qPrintable(msg.texts().join('\n')));
        if (select < 0) {
            QCOMPARE(r.result, TCommandResult::Cancelled);
            return;
        }
        QCOMPARE(r.result, TCommandResult::Done);
        const int level = Fixture::node(source).level;
        const QString table = QStringList{"PROJECTS", "MASTERTASKS", "TASKS"}[level];
        const QString key = QStringList{"IDPROJECT", "IDMASTERTASK", "IDTASK"}[level];
        // A project has no parent, so an empty SQL text keeps the two-column shape and the
        // expected row becomes "KOPIA_P|". A task has two parents, joined in SQL into "210|200".
        const QString parents = QStringList{"''", "IDPROJECT", "IDMASTERTASK || '|' || IDPROJECT"}[level];
        // the top node is the first new key
        QCOMPARE(f.rows(QString("SELECT NAME, %1 FROM %2 WHERE %3=10000").arg(parents, table, key)),
                 QStringList{topName + "|" + newParent});
        QCOMPARE(r.selectKey, select == 0 ? 10000 : select);
        // only the top node is renamed
        QCOMPARE(f.count("PROJECTS", "NAME LIKE 'KOPIA%'") + f.count("MASTERTASKS", "NAME LIKE 'KOPIA%'") +
                     f.count("TASKS", "NAME LIKE 'KOPIA%'"),
                 prefixOption ? 1 : 0);
        // copies are in preparation, without employees and work time; records keep their level
        QCOMPARE(f.count("PROJECTS", "IDPROJECT>=10000 AND (STATUS<>1 OR ISARCHIVED IS NOT NULL)"), 0);
        QCOMPARE(f.count("MASTERTASKS", "IDMASTERTASK>=10000 AND STATUS<>1"), 0);
        QCOMPARE(f.count("TASKS", "IDTASK>=10000 AND (STATUS<>1 OR IDEMPLOYEE IS NOT NULL)"), 0);
        // Task 111 owns the only work time row, so a copy that took it along would raise this
        // count to 2.
        QCOMPARE(f.count("RCP"), 1);
        // Compares how many records sit at each level in the copy and in the source subtree, whose
        // keys are listed by hand. For project 100 both sides give 0|1, 1|2, 2|6; for group 110
        // they give 1|1, 2|3. Sorting by ASSIGNEDTO makes the two lists comparable. A group added
        // to the seed data must be added to the key list too.
        for (const QString& t : kRecordTables) {
            QCOMPARE(f.rows("SELECT ASSIGNEDTO, COUNT(*) FROM " + t +
                            " WHERE IDPROJECT>=10000 GROUP BY ASSIGNEDTO ORDER BY ASSIGNEDTO"),
                     f.rows("SELECT ASSIGNEDTO, COUNT(*) FROM " + t +
                            " WHERE IDPROJECT IN (SELECT IDPROJECT FROM " + t +
                            " WHERE IDPROJECT<10000) AND IDPROJECT IN (" + QString::number(source) +
                            (level == 0   ? ",110,111,112,113,120,121,122,123"
                             : level == 1 ? (source == 110 ? ",111,112,113" : ",121,122,123")
                                          : "") +
                            ") GROUP BY ASSIGNEDTO ORDER BY ASSIGNEDTO"));
        }
    }

    // A plain copy is the same data under new keys: dates, descriptions, record columns
    // and NULLs as they were.
    void plainCopyKeepsValues()
    {
        TestEnv env;
        ScriptedMessenger msg;
        Fixture f;
        QVERIFY(f.prepare());
        TSubtreeCopy copy(*f.db, f.options);
        QCOMPARE(copy.Paste(Fixture::source(100), Fixture::node(100), TPasteMode::Plain).result,
                 TCommandResult::Done);
        // The group's name is joined in, so a task that landed under the wrong copied group shows
        // up even when its own columns are right.
        const QString tasks =
            "SELECT T.NAME, T.STARTNOTIFY, T.FINISHNOTIFY, T.DEATHLINE, T.DESCRIPTION, G.NAME FROM TASKS T "
            "JOIN "
            "MASTERTASKS G ON G.IDMASTERTASK=T.IDMASTERTASK WHERE T.IDPROJECT=%1 ORDER BY T.NAME";
        QCOMPARE(f.rows(tasks.arg(10000)), f.rows(tasks.arg(100)));
        QCOMPARE(
            f.rows("SELECT STARTDATE, ENDDATE, DEATHLINE, DESCRIPTION FROM PROJECTS WHERE IDPROJECT=10000"),
            QStringList{"20260131|20261231|0|opis"});
        QCOMPARE(f.rows("SELECT DESCRIPTION FROM MASTERTASKS WHERE IDPROJECT=10000 ORDER BY NAME"),
                 (QStringList{"NULL", "g2"}));
        // every record column but the key and the element, by the copied element's name
        const QString notes = "SELECT COALESCE(P.NAME, G.NAME, T.NAME), N.IDDICNOTETYPE, N.IDDICUSERGROUP, "
                              "N.NOTEDATE, N.NAME, N.BODY, N.ASSIGNEDTO, N.DONE FROM NOTES N "
                              "LEFT JOIN PROJECTS P ON P.IDPROJECT=N.IDPROJECT "
                              "LEFT JOIN MASTERTASKS G ON G.IDMASTERTASK=N.IDPROJECT "
                              "LEFT JOIN TASKS T ON T.IDTASK=N.IDPROJECT WHERE N.IDNOTE %1 ORDER BY 1";
        // A seeded note's name contains its owner's old key, as in n111, so a note hung on the
        // wrong copied element no longer matches that element's name. The lookup needs element
        // keys to be unique across the three tables, since COALESCE takes the first table that
        // knows the key.
        QStringList copied = f.rows(notes.arg(">= 10000"));
        // The pasted project is the one element with a changed name, so the prefix is taken off
        // before comparing. The sort was done with it in place, but the order still agrees: both
        // KOPIA_P and P fall between the G and the T names.
        copied.replaceInStrings("KOPIA_P|", "P|");
        QCOMPARE(copied, f.rows(notes.arg("< 10000")));
        // One row is enough, because the seeded meetings have the same values in these columns.
        QCOMPARE(
            f.rows("SELECT MEETINGTIME, PLANNEDDURATION, IDDICMEETTYPE FROM MEETINGS WHERE IDMEETING>=10000 "
                   "ROWS 1"),
            QStringList{"930|1h|5"});
        QCOMPARE(
            f.rows("SELECT IDEMPLOYEE, IDDICRIGHTSGROUPS FROM PROJMEMBERS WHERE IDPROJECT=10000 ORDER BY 1"),
            (QStringList{"E1|5", "E2|NULL"}));
        // each kind has keys of its own family
        for (const char* k : {"MIN(IDTERM) FROM SCHEDULER", "MIN(IDPROBLEM) FROM PROBLEMREPORTS"})
            QCOMPARE(f.rows(QString("SELECT %1 WHERE IDPROJECT>=10000").arg(k)), QStringList{"10000"});
    }

    // Date shift: calendar days; no date becomes today plus the days; a stored code that
    // is no real date stays.
    void shiftDate_data()
    {
        // Dates are whole numbers in year, month, day order, so plain addition would be wrong:
        // 20260131 plus 1 must give 20260201. Zero stands for no date and is the one input for
        // which today matters.
        QTest::addColumn<int>("date");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("result");
        QTest::newRow("month end") << 20260131 << 1 << 20260201;
        QTest::newRow("year end") << 20261225 << 7 << 20270101;
        QTest::newRow("leap day") << 20240228 << 1 << 20240229;
        QTest::newRow("back over a year") << 20260105 << -10 << 20251226;
        QTest::newRow("zero days") << 20260105 << 0 << 20260105;
        QTest::newRow("no date") << 0 << 7 << 20261223;
        QTest::newRow("no date, zero days") << 0 << 0 << kToday;
        QTest::newRow("impossible stored date") << 20240231 << 7 << 20240231;
    }
    void shiftDate()
    {
        QFETCH(int, date);
        QFETCH(int, days);
        QFETCH(int, result);
        // Today is an argument of the function, so this test needs neither the database nor the
        // clock.
        QCOMPARE(ShiftDateCode(date, days, kToday), result);
    }

    // The special paste: statuses from the settings, each date shifted only with its box.
    void specialPaste()
    {
        TestEnv env;
        ScriptedMessenger msg;
        Fixture f;
        QVERIFY(f.prepare());
        // Fields not set here keep their defaults, and the expected rows depend on that: the start
        // and deadline boxes of the project, for instance, are not touched but their dates move.
        // Boxes switched off get a non-zero number of days, so a shift that ignored the box would
        // be seen.
        ProgramOptions& o = f.options;
        o.projStatus = 2;
        o.mtaskStatus = 3;
        o.taskStatus = 4;
        o.projSpinStartDate = 1; // 20260131 -> 20260201
        o.projCbEndDate = false;
        o.projSpinEndDate = 5;   // box off: kept
        o.projSpinDeathline = 2; // no date -> today + 2
        o.taskCbStartNotify = false;
        o.taskSpinStartNotify = 9;
        o.taskSpinFinishNotify = 0; // box on, 0 days: no date becomes today
        o.taskSpinDeathline = 7;
        TSubtreeCopy copy(*f.db, o);
        QCOMPARE(copy.Paste(Fixture::source(100), Fixture::node(100), TPasteMode::Special).result,
                 TCommandResult::Done);
        QCOMPARE(f.rows("SELECT STATUS, STARTDATE, ENDDATE, DEATHLINE FROM PROJECTS WHERE IDPROJECT=10000"),
                 QStringList{"2|20260201|20261231|20261218"});
        QCOMPARE(f.rows("SELECT DISTINCT STATUS FROM MASTERTASKS WHERE IDPROJECT=10000"), QStringList{"3"});
        // T111 shows the calendar step, 20260228 plus 7 giving 20260307, and a finish date left
        // alone by 0 days. T112's missing finish date becomes 20261216. T113's start stays NULL
        // because its box is off, T122 keeps its impossible deadline 20240231, and T123's missing
        // deadline becomes 20261223.
        QCOMPARE(f.rows("SELECT NAME, STATUS, STARTNOTIFY, FINISHNOTIFY, DEATHLINE FROM TASKS WHERE "
                        "IDPROJECT=10000 ORDER BY NAME"),
                 (QStringList{"T111|4|20260101|20260131|20260307", "T112|4|0|20261216|20270107",
                              "T113|4|NULL|20261216|20260322", "T121|4|20260301|20260331|20260407",
                              "T122|4|0|20261216|20240231", "T123|4|0|20261216|20261223"}));
        // record dates never move
        QCOMPARE(f.rows("SELECT DISTINCT NOTEDATE FROM NOTES"), QStringList{"20260105"});
        // There is no key filter, so originals and copies are read together; a copy with a moved
        // date would add a second distinct value.
        QCOMPARE(f.rows("SELECT DISTINCT MILESTONETERM FROM PROGRESSREPORTS"), QStringList{"20260120"});
    }

    // A top name that would outgrow the column loses its end instead of failing.
    void longNameIsCut()
    {
        TestEnv env;
        ScriptedMessenger msg;
        Fixture f;
        // A letter that takes two bytes in UTF-8 makes the case sensitive to the unit of the cut.
        // The prefix adds 6 characters to 200, so the result must be the prefix and 194 letters,
        // counted in characters and not in bytes.
        const QString name(200, QChar(u'ż'));
        QVERIFY(f.prepare({"UPDATE TASKS SET NAME='" + name + "' WHERE IDTASK=111"}));
        TSubtreeCopy copy(*f.db, f.options);
        QCOMPARE(copy.Paste(Fixture::source(111), Fixture::node(112), TPasteMode::Plain).result,
                 TCommandResult::Done);
        QCOMPARE(f.rows("SELECT NAME FROM TASKS WHERE IDTASK=10000"),
                 QStringList{("KOPIA_" + name).left(200)});
    }

    // Another workstation deleted or archived the target, or deleted the source, after
    // this tree was built: nothing is written and the user is told why.
    void goneMeanwhile_data()
    {
        QTest::addColumn<QString>("other"); // what the other attachment committed
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("message");
        const QString target =
            "Element docelowy został w międzyczasie usunięty lub przeniesiony do archiwum.";
        const QString source = "Kopiowany element już nie istnieje.";
        QTest::newRow("project of the target deleted")
            << "DELETE FROM PROJECTS WHERE IDPROJECT=200" << 110 << 200 << target;
        QTest::newRow("project of the target archived")
            << "UPDATE PROJECTS SET ISARCHIVED='T' WHERE IDPROJECT=200" << 110 << 210 << target;
        QTest::newRow("target group deleted")
            << "DELETE FROM MASTERTASKS WHERE IDMASTERTASK=210" << 111 << 210 << target;
        // Group 210, where the copy would land, still exists here. The paste is refused all the
        // same, because the selected node itself is gone.
        QTest::newRow("target task deleted") << "DELETE FROM TASKS WHERE IDTASK=211" << 111 << 211 << target;
        QTest::newRow("group's project archived")
            << "UPDATE PROJECTS SET ISARCHIVED='T' WHERE IDPROJECT=200" << 111 << 211 << target;
        // A project needs no target, so the selected node 200 plays no part and only the missing
        // source can stop the paste.
        QTest::newRow("source project deleted")
            << "DELETE FROM PROJECTS WHERE IDPROJECT=100" << 100 << 200 << source;
        QTest::newRow("source task deleted") << "DELETE FROM TASKS WHERE IDTASK=111" << 111 << 211 << source;
    }
    void goneMeanwhile()
    {
        QFETCH(QString, other);
        QFETCH(int, source);
        QFETCH(int, selected);
        QFETCH(QString, message);
        TestEnv env;
        ScriptedMessenger msg;
        Fixture f;
        QVERIFY(f.prepare());
        TSubtreeCopy copy(*f.db, f.options);
        // Runs after the copier has been built on an open database, so Paste can learn of the
        // change only by reading the tables again.
        QVERIFY(f.tdb.exec({other}));
        // Taken after the other change, since that change may itself remove rows; only the effect
        // of Paste is measured.
        const QString before = f.counts();
        QCOMPARE(copy.Paste(Fixture::source(source), Fixture::node(selected), TPasteMode::Plain).result,
                 TCommandResult::Failed);
        QCOMPARE(f.counts(), before);
        QCOMPARE(msg.calls.size(), 1);
        QCOMPARE(msg.calls[0].kind, QString("info"));
        QCOMPARE(msg.calls[0].text, message);
        // A vanished element is an expected situation, told to the user as information. Codes of
        // copy steps such as 612156 contain 612, so finding it would mean the refusal was logged
        // as a database error. The log file may not exist at all.
        QVERIFY(!QFile::exists(ErrorLogPath()) || !f.log().contains("612"));
    }

    // A refused statement anywhere in the copy leaves no trace and is reported under its
    // step's code.
    void failureLeavesNoTrace_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("source");
        QTest::addColumn<qint64>("code");
        QTest::newRow("members of a project") << "PROJMEMBERS BEFORE INSERT" << 100 << qint64(111333);
        QTest::newRow("a group of a project") << "MASTERTASKS BEFORE INSERT" << 100 << qint64(612156);
        // Refuses T123 alone and lets the other tasks in, so rows already written for the project
        // have to be taken back. It brings its own trigger body; the other rows name only the
        // table and the event.
        QTest::newRow("the last task of a project")
            << "TASKS BEFORE INSERT AS BEGIN IF (NEW.NAME = 'T123') THEN EXCEPTION E_TEST; END" << 100
            << qint64(612014);
        QTest::newRow("a milestone of a task") << "PROGRESSREPORTS BEFORE INSERT" << 111 << qint64(111333);
    }
    void failureLeavesNoTrace()
    {
        QFETCH(QString, trigger);
        QFETCH(int, source);
        QFETCH(qint64, code);
        TestEnv env;
        ScriptedMessenger msg;
        Fixture f;
        // Completes the rows that give no body with one that refuses every insert into the table.
        if (!trigger.contains(" AS "))
            trigger += " AS BEGIN EXCEPTION E_TEST; END";
        // The exception must exist before the trigger that raises it.
        QVERIFY(
            f.prepare({"CREATE EXCEPTION E_TEST 'odmowa testowa'", "CREATE TRIGGER TR_TEST FOR " + trigger}));
        TSubtreeCopy copy(*f.db, f.options);
        QCOMPARE(copy.Paste(Fixture::source(source), Fixture::node(112), TPasteMode::Plain).result,
                 TCommandResult::Failed);
        QCOMPARE(f.counts(), kStart);
        QCOMPARE(msg.calls.size(), 1);
        QCOMPARE(msg.calls[0].caption, QString("Błąd bazy danych"));
        QVERIFY2(msg.calls[0].text.contains("exception"), qPrintable(msg.calls[0].text));
        // The log holds the code in brackets, padded with zeros to ten digits: 612014 is searched
        // for as [0000612014].
        QVERIFY2(f.log().contains(QString("[%1]").arg(code, 10, 10, QChar('0'))), qPrintable(f.log()));
        // the data module is usable again
        QVERIFY(f.db->GetKey(TKeyFamily::Notes) > 0);
    }

    // A default TCopySource stands for an empty clipboard. The target is a valid node, so the
    // missing source alone must make the paste end as cancelled, with no message.
    void nothingCopiedYet()
    {
        TestEnv env;
        ScriptedMessenger msg;
        Fixture f;
        QVERIFY(f.prepare());
        TSubtreeCopy copy(*f.db, f.options);
        QCOMPARE(copy.Paste(TCopySource{}, Fixture::node(100), TPasteMode::Plain).result,
                 TCommandResult::Cancelled);
        QCOMPARE(f.counts(), kStart);
        QVERIFY(msg.calls.isEmpty());
    }
};

// Starts the tests on a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSubtreeCopy)
#include "tst_subtreecopy.moc"
