// Benchmark: the record lists on the office's data. One task gets a large note list
// (20,000 at full scale) and one project a large membership (1,000 at full scale);
// the figures compare the list reaching its grid model with the bare query fetching
// the same rows, unfiltered and with the read notes hidden, the member candidates
// with their bare query, the switch to a record tab of a small element with a fixed
// 50 ms, and pasting the large membership onto a project that has half of it (its
// transaction; the list's re-read is shown apart) with the same inserts run bare in
// one transaction.
//   build/tests/bench_records [tiny|full|scale]
#include "BenchOffice.h"
#include "BenchReport.h"
#include "DataBase.h"
#include "GridColumnsModel.h"
#include "MemberList.h"
#include "RecordClipboard.h"
#include "RecordFilters.h"
#include "RecordList.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace
{
// Caching the rows and the grid's conversions may add half of the query's time.
constexpr double kListLimit = 1.5;
constexpr double kCandidatesLimit = 1.5;
constexpr double kTabSwitchMs = 50.0;
// One select and one prepared insert per new member: the select, the refreshed list
// and the unit of work may add half of the inserts' time.
constexpr double kMemberPasteLimit = 1.5;
constexpr int kRuns = 5;

// The query as the data module would run it, rows fetched and dropped.
qint64 bareQuery(TmyDataBase& db, const QString& sql, const QVariantMap& params, int* rows)
{
    QElapsedTimer t;
    t.start();
    TDbStatement q(&db.DataBase, &db.FBTransaction);
    q.setSQL(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    q.execute();
    int n = 0;
    const int columns = q.columnCount();
    while (q.fetch()) {
        for (int c = 0; c < columns; ++c)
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
    QCoreApplication app(argc, argv);
    const int scale = Bench::ScaleArgument(argc, argv);
    if (scale < 0)
        return 2;
    Bench::UseBuildBinDir();
    TestEnv env;
    QString error;
    const QString cached = BenchOffice::Prepare(scale, &error);
    const QString file = cached.isEmpty() ? QString() : BenchOffice::WorkingCopy(cached, env.root(), &error);
    if (file.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const BenchOffice::Shape shape = BenchOffice::Shape::at(scale);
    const int bigTask = BenchOffice::TaskKey(0);
    const int bigProject = BenchOffice::ProjectKey(1);
    const int notes = 200 * scale;                                 // 20,000 at full scale
    const int members = std::min(10 * scale, shape.employees / 2); // 1,000 at full scale

    TmyDataBase db;
    if (!db.OpenDatabase(file, QStringLiteral("SYSDBA"), QStringLiteral("x")))
        return 1;
    RegisterRecordLists(db);
    // the large lists of this benchmark, above the office's keys
    try {
        TTransactionGuard tr(db.DBFTransaction);
        TDbStatement& q = db.DBFWorkingSQL;
        q.setSQL(db.statementTemplate(QStringLiteral("DBFUNotes"))->InsertSQL);
        for (int i = 0; i < notes; ++i) {
            q.setInteger(QStringLiteral("IDNOTE"), 90000000 + i);
            q.setInteger(QStringLiteral("IDPROJECT"), bigTask);
            q.setInteger(QStringLiteral("IDDICNOTETYPE"), BenchOffice::DictionaryKey("NOTET", i));
            q.setInteger(QStringLiteral("NOTEDATE"), 20240101 + i % 28);
            q.setString(QStringLiteral("NAME"), QStringLiteral("Notatka %1").arg(i));
            q.setString(QStringLiteral("BODY"), QStringLiteral("Treść notatki"));
            q.setString(QStringLiteral("DONE"), i % 2 ? QStringLiteral("T") : QStringLiteral("N"));
            q.setInteger(QStringLiteral("ASSIGNEDTO"), 2);
            q.execute();
        }
        db.DataBase.executeImmediate(
            db.DBFTransaction, QStringLiteral("DELETE FROM PROJMEMBERS WHERE IDPROJECT=%1").arg(bigProject));
        q.setSQL(db.statementTemplate(QStringLiteral("DBFUMembers"))->InsertSQL);
        for (int e = 1; e <= members; ++e) {
            q.setInteger(QStringLiteral("IDPROJECT"), bigProject);
            q.setString(QStringLiteral("IDEMPLOYEE"), BenchOffice::EmployeeId(e * 2));
            q.setInteger(QStringLiteral("IDDICRIGHTSGROUPS"), BenchOffice::DictionaryKey("RIGGR", e));
            q.execute();
        }
        tr.commit();
    } catch (const TDbError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    // the big note list: refresh with filter and sort, the grid model reset and read
    TRecordList list(db, TRecordKind::Notes);
    list.SetNode(bigTask, 2);
    TGridColumnsModel model(
        list.list(),
        {{"DONE", "St."}, {"NOTEDATE", "Data"}, {"NOTETYPE_O", "Rodzaj notatki"}, {"NAME", "Nazwa notatki"}});
    QList<qint64> listTimes, bare, candTimes, candBare, switches;
    TSlottedList* noteSlots = db.slottedList(QStringLiteral("DBFNotes"));
    // the list to the grid, then the bare query of the same text; false when the list fails
    const auto measureNotes = [&](QList<qint64>& times, QList<qint64>& bareTimes, int* listRows,
                                  int* bareRows) {
        for (int run = 0; run < kRuns; ++run) {
            QElapsedTimer t;
            t.start();
            if (!list.Refresh())
                return false;
            *listRows = model.rowCount();
            for (int r = 0; r < std::min(*listRows, 40); ++r)
                for (int c = 0; c < model.columnCount(); ++c)
                    (void)model.index(r, c).data();
            times << t.nsecsElapsed();
            db.WriteSlots(*noteSlots);
            bareTimes << bareQuery(db, list.list()->SQLText(), {{QStringLiteral("KEYIDPROJECT"), bigTask}},
                                   bareRows);
        }
        return true;
    };
    int rows = 0, bareRows = 0;
    if (!measureNotes(listTimes, bare, &rows, &bareRows))
        return 1;
    if (rows < notes || rows != bareRows) {
        std::fprintf(stderr, "the note list has %d rows, the bare query %d, at least %d expected\n", rows,
                     bareRows, notes);
        return 1;
    }

    // the same list with the read notes hidden
    QList<qint64> filteredTimes, filteredBare;
    int filteredRows = 0, filteredBareRows = 0;
    SetRecordFilter(db, TRecordKind::Notes, true);
    if (!measureNotes(filteredTimes, filteredBare, &filteredRows, &filteredBareRows))
        return 1;
    SetRecordFilter(db, TRecordKind::Notes, false);
    if (filteredRows < notes / 2 || filteredRows != filteredBareRows || filteredRows >= rows) {
        std::fprintf(stderr, "the filtered note list has %d rows, the bare query %d, of %d\n", filteredRows,
                     filteredBareRows, rows);
        return 1;
    }

    // the candidates of the big project: everyone who is not a member
    TMemberList membership(db);
    membership.SetProject(bigProject);
    int candidates = 0, candidatesBare = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        candidates = int(membership.Candidates(TMemberList::kAllEmployees).size());
        candTimes << t.nsecsElapsed();
        candBare << bareQuery(db, db.dataSet(QStringLiteral("DBFNoMembersAll"))->SQLText(),
                              {{QStringLiteral("IDPROJECT"), bigProject}}, &candidatesBare);
    }
    if (candidates != shape.employees - members || candidates != candidatesBare) {
        std::fprintf(stderr, "%d candidates, bare %d, %d expected\n", candidates, candidatesBare,
                     shape.employees - members);
        return 1;
    }

    // a record tab of a small element: its list refreshed for the element
    const TRecordKind kinds[] = {TRecordKind::Notes, TRecordKind::Terms, TRecordKind::Meetings,
                                 TRecordKind::Problems, TRecordKind::Progress};
    for (int run = 0; run < kRuns * 4; ++run) {
        TRecordList small(db, kinds[run % 5]);
        const int node = BenchOffice::TaskKey(10 + run);
        QElapsedTimer t;
        t.start();
        small.SetNode(node, 2);
        if (!small.Refresh())
            return 1;
        switches << t.nsecsElapsed();
    }

    // the big membership pasted onto a project that has every second one of them
    const int pasteTarget = BenchOffice::ProjectKey(2);
    const QString memberInsert = db.statementTemplate(QStringLiteral("DBFUMembers"))->InsertSQL;
    QList<QPair<QString, int>> sourceMembers; // (employee, rights group)
    for (int e = 1; e <= members; ++e)
        sourceMembers.append({BenchOffice::EmployeeId(e * 2), BenchOffice::DictionaryKey("RIGGR", e)});
    // every second source member from the first one given, as members of the target
    const auto insertEverySecond = [&](TDbStatement& q, int first) {
        q.setSQL(memberInsert);
        for (int i = first; i < sourceMembers.size(); i += 2) {
            q.setInteger(QStringLiteral("IDPROJECT"), pasteTarget);
            q.setString(QStringLiteral("IDEMPLOYEE"), sourceMembers[i].first);
            q.setInteger(QStringLiteral("IDDICRIGHTSGROUPS"), sourceMembers[i].second);
            q.execute();
        }
    };
    // the target as it was before the paste: half of the big membership
    const auto resetTarget = [&] {
        TTransactionGuard tr(db.DBFTransaction);
        db.DataBase.executeImmediate(
            db.DBFTransaction, QStringLiteral("DELETE FROM PROJMEMBERS WHERE IDPROJECT=%1").arg(pasteTarget));
        insertEverySecond(db.DBFWorkingSQL, 0);
        tr.commit();
    };
    QList<qint64> pasteTimes, pasteBare, refreshTimes;
    int pasted = 0;
    TRowClipboard clip;
    clip.CopyMembers(bigProject);
    TMemberList target(db);
    target.SetProject(pasteTarget);
    target.setEditAllowed(true);
    try {
        for (int run = 0; run < kRuns; ++run) {
            resetTarget();
            QElapsedTimer t;
            t.start();
            pasted = target.InsertMembersOf(clip.memberSource());
            pasteTimes << t.nsecsElapsed();
            // the members list re-read afterwards, as after every change
            t.restart();
            if (!target.Refresh())
                return 1;
            refreshTimes << t.nsecsElapsed();
            resetTarget();
            // the same new members inserted bare: one insert, prepared here as the paste
            // prepares its own, executed per member in one transaction
            t.restart();
            TTransactionGuard tr(db.DBFTransaction);
            TDbStatement q(&db.DataBase, &db.DBFTransaction);
            insertEverySecond(q, 1);
            tr.commit();
            pasteBare << t.nsecsElapsed();
        }
    } catch (const TDbError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (pasted != members / 2) {
        std::fprintf(stderr, "%d members pasted, %d expected\n", pasted, members / 2);
        return 1;
    }

    const double l = Bench::MedianMs(listTimes), b = Bench::MedianMs(bare);
    const double fl = Bench::MedianMs(filteredTimes), fb = Bench::MedianMs(filteredBare);
    const double p = Bench::MedianMs(pasteTimes), pb = Bench::MedianMs(pasteBare);
    const double pr = Bench::MedianMs(refreshTimes);
    const double c = Bench::MedianMs(candTimes), cb = Bench::MedianMs(candBare);
    const double s = Bench::MedianMs(switches);
    std::printf("notes of one task: %d rows; candidates: %d of %d employees; median of %d runs\n", rows,
                candidates, shape.employees, kRuns);
    std::printf("note list to grid  %.1f ms\nbare note query    %.1f ms\ncandidates         %.1f ms\n"
                "bare candidates    %.1f ms\ntab switch         %.2f ms\n",
                l, b, c, cb, s);
    std::printf("filtered note list %.1f ms (%d rows)\nbare filtered query %.1f ms\n"
                "member paste       %.1f ms (%d new)\nbare inserts       %.1f ms\n"
                "members list after %.1f ms\n",
                fl, filteredRows, fb, p, pasted, pb, pr);
    Bench::Report("records_notes", l, b, kListLimit);
    Bench::Report("records_notes_filtered", fl, fb, kListLimit);
    Bench::Report("records_member_paste", p, pb, kMemberPasteLimit);
    Bench::Report("records_candidates", c, cb, kCandidatesLimit);
    Bench::Report("records_tab_switch", s, kTabSwitchMs, 1.0);
    return 0;
}
