// Benchmark: the subtree paste and the archive list on the office's data. One project
// gets 40 groups of 50 tasks (at full scale), five records of each kind per element and
// 200 members; its plain paste is compared with inserting the same rows bare, one
// prepared statement per table in one transaction. The archive list of 10,000 entries
// (full scale) is compared with its bare query.
//   build/tests/bench_subtree_copy [tiny|full|scale]
#include "BenchOffice.h"
#include "BenchReport.h"
#include "BenchStall.h"
#include "DataBase.h"
#include "Options.h"
#include "ProjectArchive.h"
#include "SubtreeCopy.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <cstdio>

namespace
{
// Upper bounds on measured time over bare time: a paste may take up to twice as long as the bare
// inserts, the archive list up to one and a half times its bare query.
constexpr double kPasteLimit = 2.0;
constexpr double kArchiveListLimit = 1.5;
constexpr int kRuns = 3;
// Key of the source project and the base of the keys beneath it. It stays clear of the bare
// copies, which start at 60000000, and of the archive entries, which start at 70000000.
constexpr int kProject = 80000000;
// Tables whose growth is checked after the runs. They must name the same tables as kInserts, since
// a record kind added there alone would go uncounted.
const char* const kTables[] = {"NOTES", "SCHEDULER", "MEETINGS", "PROBLEMREPORTS", "PROGRESSREPORTS"};
// Every statement takes the same three parameters, :K for the record's key, :P for its element and
// :A for the level, so one loop can bind them all. Adding a statement also changes the factor 26
// in rowsPerCopy.
const char* const kInserts[] = {
    "INSERT INTO NOTES (IDNOTE, IDPROJECT, IDDICNOTETYPE, IDDICUSERGROUP, NOTEDATE, NAME, BODY, ASSIGNEDTO, "
    "DONE) "
    "VALUES (:K, :P, 1, NULL, 20240101, 'Notatka', 'Treść', :A, 'N')",
    "INSERT INTO SCHEDULER (IDTERM, IDPROJECT, NAME, TERMDATE, IDDICTERMTYPE, BODY, ASSIGNEDTO, DONE) VALUES "
    "(:K, "
    ":P, 'Termin', 20240102, 1, 'Treść', :A, 'T')",
    "INSERT INTO MEETINGS (IDMEETING, IDPROJECT, NAME, MEETINGDATE, MEETINGTIME, PLANNEDDURATION, "
    "IDDICMEETTYPE, "
    "BODY, ASSIGNEDTO, DONE) VALUES (:K, :P, 'Spotkanie', 20240103, 900, '1h', 1, 'Treść', :A, 'N')",
    "INSERT INTO PROBLEMREPORTS (IDPROBLEM, IDPROJECT, NAME, REPORTDATE, IDDICPROBLEMKIND, BODY, "
    "IDDICPRIORITY, "
    "SOLVED, ASSIGNEDTO) VALUES (:K, :P, 'Problem', 20240104, 1, 'Treść', 1, 'N', :A)",
    "INSERT INTO PROGRESSREPORTS (IDPROGRESS, IDPROJECT, MILESTONEDATE, MILESTONETERM, LP, MILESTONE, BODY, "
    "REACHED, ASSIGNEDTO) VALUES (:K, :P, 20240105, 20240106, 1, 'Etap', 'Treść', 'N', :A)"};

// Groups per project, tasks per group and members of the project.
struct Shape {
    int groups, tasks, members;
};

// The project, its elements, their records and members with keys from `base` on, all in
// one transaction with one prepared statement per table.
void insertTree(TmyDataBase& db, int project, int base, const Shape& s)
{
    TTransactionGuard tr(db.DBFTransaction);
    // The caller owns the statement. All of them are declared after the guard, so they are
    // destroyed before it, also when an insert throws.
    auto prepared = [&](const QString& sql) {
        auto* q = new TDbStatement(&db.DataBase, &db.DBFTransaction);
        q->setSQL(sql);
        return std::unique_ptr<TDbStatement>(q);
    };
    auto pr =
        prepared("INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE, DESCRIPTION) "
                 "VALUES (:P, 'Projekt wzorcowy', 2, 20240101, 20241231, 0, 'opis')");
    auto gr = prepared(
        "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS, DESCRIPTION) VALUES (:G, :P, "
        "'Grupa', 2, 'opis')");
    auto ta = prepared(
        "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, STARTNOTIFY, FINISHNOTIFY, "
        "DEATHLINE, DESCRIPTION) VALUES (:T, :G, :P, 'Zadanie', 2, 20240101, 0, 20240601, 'opis')");
    auto me =
        prepared("INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (:P, :E, 1)");
    std::vector<std::unique_ptr<TDbStatement>> rec;
    for (const char* sql : kInserts)
        rec.push_back(prepared(QLatin1String(sql)));
    // Groups, tasks and records draw from this one counter. It is raised before each use, so base
    // itself stays the project's key and the first record gets base + 1.
    int key = base;
    // Adds five rows to each record table for one element. The level is 0 for the project, 1 for a
    // group and 2 for a task, and is stored in ASSIGNEDTO.
    auto records = [&](int element, int level) {
        for (auto& q : rec)
            for (int i = 0; i < 5; ++i) {
                q->setInteger("K", ++key);
                q->setInteger("P", element);
                q->setInteger("A", level);
                q->execute();
            }
    };
    // Parents go in before their children: the project first, then its members, then each group
    // ahead of its tasks.
    pr->setInteger("P", project);
    pr->execute();
    records(project, 0);
    for (int e = 1; e <= s.members; ++e) {
        me->setInteger("P", project);
        me->setString("E", BenchOffice::EmployeeId(e));
        me->execute();
    }
    for (int g = 0; g < s.groups; ++g) {
        const int group = ++key;
        gr->setInteger("G", group);
        gr->setInteger("P", project);
        gr->execute();
        records(group, 1);
        for (int t = 0; t < s.tasks; ++t) {
            const int task = ++key;
            ta->setInteger("T", task);
            ta->setInteger("G", group);
            ta->setInteger("P", project);
            ta->execute();
            records(task, 2);
        }
    }
    // Reached when every insert has succeeded; a TDbError on the way leaves the function before it
    // and is caught in main.
    tr.commit();
}

// The table name is joined into the SQL text as it stands, so pass fixed names such as those in
// kTables.
int countRows(TmyDataBase& db, const QString& table)
{
    TDbStatement q(&db.DataBase, &db.FBTransaction);
    q.setSQL(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    q.execute();
    q.fetch();
    const int n = q.value(0).toInt();
    q.close();
    return n;
}

// The time covers preparing, executing, reading and closing. The row count is written just before
// the return, so a throw leaves the caller's value as it was.
qint64 bareQuery(TmyDataBase& db, const QString& sql, int* rows)
{
    QElapsedTimer t;
    t.start();
    TDbStatement q(&db.DataBase, &db.FBTransaction);
    q.setSQL(sql);
    q.execute();
    int n = 0;
    while (q.fetch()) {
        // Reads each column, so that the cost of getting the values out is part of the baseline
        // and not just the stepping through rows.
        for (int c = 0; c < q.columnCount(); ++c)
            (void)q.value(c);
        ++n;
    }
    q.close();
    *rows = n;
    return t.nsecsElapsed();
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int scale = Bench::ScaleArgument(argc, argv);
    if (scale < 0)
        return 2;
    Bench::UseBuildBinDir();
    TestEnv env;
    QString error;
    const QString cached = BenchOffice::Prepare(scale, &error);
    // When Prepare fails the copy is skipped, which keeps its error text for the message below.
    const QString file = cached.isEmpty() ? QString() : BenchOffice::WorkingCopy(cached, env.root(), &error);
    if (file.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const BenchOffice::Shape office = BenchOffice::Shape::at(scale);
    // The lower bounds keep a real tree at small scales: at scale 1 both divisions give 0, and the
    // project still gets 2 groups of 3 tasks. Members are capped by the office's employees because
    // insertTree numbers them from 1 upwards.
    const Shape s{std::max(2, 40 * scale / 100), std::max(3, 50 * scale / 100),
                  std::min(200, office.employees)};
    const int entries = 100 * scale; // 10,000 at full scale

    TmyDataBase db;
    if (!db.OpenDatabase(file, QStringLiteral("SYSDBA"), QStringLiteral("x")))
        return 1;
    TUserRightsFactory rights(db);
    ProgramOptions options;
    TProjectCommands commands(db, rights, options);
    TProjectArchive archive(db, commands, options);
    TProjectArchive::RegisterLists(db);
    int rowsPerCopy = 0;
    try {
        // The source tree is committed inside insertTree, before the archive entries start a unit
        // of their own on the same DBFTransaction.
        insertTree(db, kProject, kProject, s);
        TTransactionGuard tr(db.DBFTransaction);
        TDbStatement q(&db.DataBase, &db.DBFTransaction);
        q.setSQL(
            "INSERT INTO ARCHIVE (IDPROJECT, IDDICARCHIVE, NAME, ARCHIVEDATE, COMMENTS) VALUES (:P, -1, :N, "
            "20240101, 'komentarz')");
        for (int i = 0; i < entries; ++i) {
            q.setInteger("P", 70000000 + i);
            q.setString("N", QStringLiteral("Projekt %1").arg(i));
            q.execute();
        }
        tr.commit();
    } catch (const TDbError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // The project itself, its groups and their tasks: 1 + 40 + 40 * 50 = 2041 at full scale.
    const int elements = 1 + s.groups + s.groups * s.tasks;
    // Each element is one row of its own plus five records in each of five tables, 26 in all. With
    // 200 members, 2041 elements make 53,266 rows.
    rowsPerCopy = elements * 26 + s.members;

    // Taken after the source tree is in, so the later difference holds just the pastes and the
    // bare inserts.
    QHash<QString, int> counts;
    for (const char* table : kTables)
        counts[QLatin1String(table)] = countRows(db, QLatin1String(table));
    QList<qint64> pastes, bare;
    TSubtreeCopy copy(db, options);
    Bench::StallMeter stall;
    for (int run = 0; run < kRuns; ++run) {
        // A key drawn before the paste and outside its timing; the pasted root must come out above
        // it.
        const int before = db.GetKey(TKeyFamily::ProjectElements);
        QElapsedTimer t;
        t.start();
        TPasteResult r;
        stall.run([&] {
            r = copy.Paste({kProject, 0}, TNodeData{kProject, kProject, 0, 0, 2, 0}, TPasteMode::Plain);
        });
        pastes << t.nsecsElapsed();
        // A paste that did not finish, or that selects an older key, would make the timing
        // meaningless, so the benchmark stops.
        if (r.result != TCommandResult::Done || r.selectKey <= before)
            return 1;
        // the same rows, inserted bare
        t.restart();
        try {
            // Runs lie a million keys apart. A full-scale tree uses 53,065 keys past its base, so
            // the ranges do not meet.
            insertTree(db, 60000000 + run * 1000000, 60000000 + run * 1000000, s);
        } catch (const TDbError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        bare << t.nsecsElapsed();
    }
    // every copy and every bare insert added the source's rows
    for (const char* table : kTables) {
        const int n = countRows(db, QLatin1String(table));
        // Five records per element, for kRuns pastes and as many bare inserts: 2041 * 5 * 3 * 2 =
        // 61,230 new rows in each table at full scale.
        if (n - counts.take(QLatin1String(table)) != elements * 5 * kRuns * 2) {
            std::fprintf(stderr, "%s: %d rows\n", table, n);
            return 1;
        }
    }

    QList<qint64> lists, listBare;
    int rows = 0, bareRows = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        if (!archive.Refresh())
            return 1;
        // Counting the records is inside the timed part.
        rows = archive.list()->RecordCount();
        lists << t.nsecsElapsed();
        // Runs the list's own SQL text right after the refresh, so both sides answer the same
        // query.
        listBare << bareQuery(db, archive.list()->SQLText(), &bareRows);
    }
    // The list may hold more than the entries added here, as the office copy can bring its own,
    // but it must match the bare query exactly.
    if (rows != bareRows || rows < entries) {
        std::fprintf(stderr, "archive list %d rows, bare %d, %d expected\n", rows, bareRows, entries);
        return 1;
    }
    const double p = Bench::MedianMs(pastes), b = Bench::MedianMs(bare);
    const double l = Bench::MedianMs(lists), lb = Bench::MedianMs(listBare);
    std::printf("paste of %d elements, %d rows: %.1f ms; bare inserts %.1f ms; archive list of %d: %.1f ms, "
                "bare %.1f ms\n",
                elements, rowsPerCopy, p, b, rows, l, lb);
    // Medians are compared, so one slow run out of three does not decide the result.
    Bench::Report("subtree_paste", p, b, kPasteLimit);
    stall.report("subtree_paste_stall");
    Bench::Report("archive_list", l, lb, kArchiveListLimit);
    return 0;
}
