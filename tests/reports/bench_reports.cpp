// Benchmark: three printed reports on the office's data, from the button's data to the
// laid-out document, each against running and fetching the same queries bare (the
// queries the module ran, replayed with their parameters). One project is added with
// 200 groups of 100 tasks, 20 members and 200,000 work intervals (at full scale):
//   - its summary (projects.frf, the project chosen), the calculator's query counted bare too;
//   - the detailed list of every record of the office (itemsdetails.frf);
//   - the work time of its first member over all dates (rcp.frf).
// Then what the user waits for after the document: the preview window opened and its
// first page painted (limit 1 s whatever the page count), and the whole PDF export.
//   build/tests/bench_reports [tiny|full|scale]
#include "BenchOffice.h"
#include "BenchReport.h"
#include "BenchStall.h"
#include "DataBase.h"
#include "Options.h"
#include "RCPCalculator.h"
#include "ReportPreview.h"
#include "ReportsData.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <functional>
#include <optional>

#include <algorithm>
#include <cstdio>

using namespace reports;

namespace
{
// Upper bound for the laid-out report against the bare queries. The preview call further down
// hands over its limit in milliseconds as the reference and 1.0 as the factor.
constexpr double kLimit = 1.5;
constexpr double kPreviewMs = 1000; // the preview's first page, from the laid-out document
// Builds, bare queries and walks are each timed this many times and the median is printed, so a
// single slow run does not decide the figure.
constexpr int kRuns = 3;
constexpr int kProject = 90000000;
// The keys below are given outright rather than generated, so these ranges must be free in the
// prepared office. At full scale the groups take 90100000 to 90100199 and the tasks 91000000 to
// 91019999.
constexpr int kGroupBase = 90100000;
constexpr int kTaskBase = 91000000;
constexpr int kRcpBase = 90000000;
constexpr int kMembers = 20;

// Adds the whole project in one transaction through five prepared statements, parents before the
// rows that carry their keys. A TDbError leaves before the commit and ends up in main, which gives
// up.
void insertProject(TmyDataBase& db, int groups, int tasksPerGroup, int intervals)
{
    TTransactionGuard tr(db.DBFTransaction);
    auto prepared = [&](const char* sql) {
        auto q = std::make_unique<TDbStatement>(&db.DataBase, &db.DBFTransaction);
        q->setSQL(QLatin1String(sql));
        return q;
    };
    auto pr =
        prepared("INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE, DESCRIPTION) "
                 "VALUES (:P, 'Projekt wzorcowy', 2, 20240101, 20241231, 20241130, 'opis projektu')");
    auto gr = prepared("INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS, DESCRIPTION) VALUES "
                       "(:G, :P, :N, 2, 'opis grupy')");
    auto ta =
        prepared("INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, STARTNOTIFY, "
                 "FINISHNOTIFY, DEATHLINE, DESCRIPTION, IDEMPLOYEE) VALUES (:T, :G, :P, :N, 2, 20240101, "
                 "20240501, 20240601, 'opis zadania', :E)");
    auto me =
        prepared("INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) VALUES (:P, :E, NULL)");
    // :D stands for both the start and the end date, so one setInteger fills both and an interval
    // begins and ends on the same day.
    auto rc = prepared("INSERT INTO RCP (IDRCP, IDTASK, IDEMPLOYEE, DATESTART, TIMESTART, DATEEND, TIMEEND) "
                       "VALUES (:K, :T, :E, :D, :S, :D, :F)");
    pr->setInteger("P", kProject);
    pr->execute();
    for (int m = 1; m <= kMembers; ++m) {
        me->setInteger("P", kProject);
        me->setString("E", BenchOffice::EmployeeId(m));
        me->execute();
    }
    const int tasks = groups * tasksPerGroup;
    for (int g = 0; g < groups; ++g) {
        gr->setInteger("G", kGroupBase + g);
        gr->setInteger("P", kProject);
        gr->setString("N", QStringLiteral("Grupa %1").arg(g));
        gr->execute();
        for (int t = 0; t < tasksPerGroup; ++t) {
            // Tasks are numbered on through the groups: with 100 per group, g = 2 and t = 5 give n
            // = 205, task 91000205, assigned to member 205 % 20 + 1 = 6.
            const int n = g * tasksPerGroup + t;
            ta->setInteger("T", kTaskBase + n);
            ta->setInteger("G", kGroupBase + g);
            ta->setInteger("P", kProject);
            ta->setString("N", QStringLiteral("Zadanie %1").arg(n));
            ta->setString("E", BenchOffice::EmployeeId(n % kMembers + 1));
            ta->execute();
        }
    }
    const QDate first(2024, 1, 1);
    for (int i = 0; i < intervals; ++i) {
        rc->setInteger("K", kRcpBase + i);
        // Intervals come in pairs, i and i + 1 being the morning and the afternoon of one member
        // on one task. For i = 46 and 47 the half is 23, which gives task 23 and member 4. When
        // the number of tasks is a multiple of kMembers, that member is also the one the task is
        // assigned to.
        rc->setInteger("T", kTaskBase + (i / 2) % tasks);
        rc->setString("E", BenchOffice::EmployeeId((i / 2) % kMembers + 1));
        // One day takes 2 * kMembers = 40 intervals, a pair for each member, so the intervals of
        // one member do not overlap. Interval 46 falls on 46 / 40 = 1 day after the first, 2
        // January.
        const QDate day = first.addDays(i / (2 * kMembers));
        // Dates are stored as yyyymmdd numbers, 2 January 2024 as 20240102, and the times below as
        // hhmm, 1230 for half past twelve.
        rc->setInteger("D", day.year() * 10000 + day.month() * 100 + day.day());
        rc->setInteger("S", i % 2 ? 1230 : 800);
        rc->setInteger("F", i % 2 ? 1600 : 1200);
        rc->execute();
    }
    tr.commit();
}

// Runs the queries one after another in a single unit of work and returns the nanoseconds taken,
// the start and end of the unit included. *rows gets the rows fetched over all the queries, or -1
// when the unit failed.
qint64 bare(TmyDataBase& db, const QList<TDMRaporty::TQuery>& queries, int* rows)
{
    QElapsedTimer t;
    t.start();
    int n = 0;
    const TWorkResult r = RunUnitOfWork(db, TUnitRole::AdHoc, 0, [&](TUnit& u) {
        // Counting starts over inside the body, so the total stays right even if the body is run
        // more than once.
        n = 0;
        for (const TDMRaporty::TQuery& q : queries) {
            TDbStatement& s = u.execute(q.sql, q.params);
            while (s.fetch()) {
                // Each column is read and thrown away, so that the reference also pays for getting
                // the values out and not just for stepping through the rows.
                for (int c = 0; c < s.columnCount(); ++c)
                    (void)s.value(c);
                ++n;
            }
            s.close();
        }
    });
    *rows = r.ok() ? n : -1;
    return t.nsecsElapsed();
}

// One report to measure: object, file and run go to TDMRaporty::Build as they are, name labels the
// printed lines. With calculator set, the calculator's interval query joins the replayed ones.
struct Case {
    const char* name;
    const char* object;
    const char* file;
    TReportRun run;
    bool calculator = false;
};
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
    // The project is inserted into a copy under the test folder, so the cached office stays as
    // prepared for the next run.
    const QString file = cached.isEmpty() ? QString() : BenchOffice::WorkingCopy(cached, env.root(), &error);
    if (file.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Scale is a percentage with a floor under each size. A scale of 1 gives 2 groups, 3 tasks in
    // each (100 * 1 / 100 would be 1) and 2000 intervals.
    const int groups = std::max(2, 200 * scale / 100);
    const int tasksPerGroup = std::max(3, 100 * scale / 100);
    const int intervals = std::max(100, 200000 * scale / 100);

    TmyDataBase db;
    if (!db.OpenDatabase(file, QStringLiteral("SYSDBA"), QStringLiteral("x")))
        return 1;
    try {
        insertProject(db, groups, tasksPerGroup, intervals);
    } catch (const TDbError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    TUserRightsFactory rights(db);
    ProgramOptions options;
    TDMRaporty module(db, options, rights);

    QList<Case> cases;
    {
        Case c{"report_project", "rProjects", "projects.frf", {}, true};
        c.run.elementKey = kProject;
        cases << c;
    }
    cases << Case{"report_details", "fItemsDetails", "itemsdetails.frf", {}, false};
    {
        Case c{"report_worktime", "fRepRcp", "rcp.frf", {}, false};
        c.run.employee = BenchOffice::EmployeeId(1);
        c.run.dateFrom = 20210101;
        c.run.dateTo = 20301231;
        cases << c;
    }
    const QString folder = TestEnv::sourceDir() + QStringLiteral("/raporty/");
    for (const Case& c : cases) {
        QList<qint64> builds, bares;
        int pages = 0, statements = 0, rows = 0;
        std::optional<reports::ReportDocument> last;
        Bench::StallMeter stall;
        for (int run = 0; run < kRuns; ++run) {
            QElapsedTimer t;
            t.start();
            std::optional<reports::ReportDocument> doc;
            // The stall meter wraps the build alone; the bare queries and the walks stay out of
            // its figures.
            stall.run(
                [&] { doc = module.Build(QLatin1String(c.object), folder + QLatin1String(c.file), c.run); });
            builds << t.nsecsElapsed();
            if (!doc) {
                std::fprintf(stderr, "%s: no document\n", c.name);
                return 1;
            }
            pages = doc->pageCount();
            statements = module.lastStatementCount();
            last = doc;
            // Taken right after the build, because the list belongs to the last one and the walks
            // below build again. The replay follows each build, so a change in the machine's load
            // tends to touch both figures.
            QList<TDMRaporty::TQuery> queries = module.lastQueries();
            if (c.calculator)
                queries.append({TRCPCalculator::IntervalQuery(), {}});
            bares << bare(db, queries, &rows);
            if (rows < 0)
                return 1;
        }
        // The same sources walked through bands without text: the module's own share.
        QList<qint64> walks;
        // From here to the end of the loop body this name hides the function bare, which can no
        // longer be called by its plain name.
        const QString bare = env.root() + QStringLiteral("/bare.frf");
        {
            const auto t = loadReportTemplate(folder + QLatin1String(c.file), &error);
            if (!t)
                return 1;
            QByteArray xml = "<report>";
            // A std::function, because the lambda has to call itself by name. Child sources are
            // written inside their parent's element, so they are still walked anew for each parent
            // row, while bands of height 0 take no room on the page.
            std::function<void(const ReportDataGroup&)> writeGroup = [&](const ReportDataGroup& g) {
                xml += "<data source=\"" + g.source.toUtf8() + "\"><band height=\"0\"></band>";
                for (const auto& child : g.children)
                    writeGroup(*child);
                xml += "</data>";
            };
            for (const auto& g : t->groups)
                writeGroup(*g);
            WriteAll(bare, xml + "</report>");
        }
        for (int run = 0; run < kRuns; ++run) {
            QElapsedTimer t;
            t.start();
            if (!module.Build(QLatin1String(c.object), bare, c.run))
                return 1;
            walks << t.nsecsElapsed();
        }
        std::printf("%s: data and sources without layout %.1f ms\n", c.name, Bench::MedianMs(walks));
        const double measured = Bench::MedianMs(builds), reference = Bench::MedianMs(bares);
        std::printf("%s: %.1f ms to the laid-out document, %d pages, %d statements; bare queries %.1f ms, %d "
                    "rows\n",
                    c.name, measured, pages, statements, reference, rows);
        // The preview opened on the document, its first page painted at 100 %.
        QElapsedTimer shown;
        // The clock starts before the window is constructed and is read after the block closes, so
        // construction, showing, grabbing and destruction all count.
        shown.start();
        int painted = 0;
        {
            TfReportPreview preview(*last);
            preview.show();
            (void)preview.grab(); // the whole window as the screen gets it, pages included
            painted = preview.paintedPages();
        }
        const double firstPageMs = double(shown.nsecsElapsed()) / 1e6;
        // Without a painted page the time just measured would say nothing about the first page, so
        // the run fails instead of reporting it.
        if (painted < 1) {
            std::fprintf(stderr, "%s: the preview painted no page\n", c.name);
            return 1;
        }
        QElapsedTimer pdf;
        pdf.start();
        if (!last->savePdf(env.root() + QStringLiteral("/bench.pdf"), &error)) {
            std::fprintf(stderr, "%s: %s\n", c.name, qPrintable(error));
            return 1;
        }
        std::printf(
            "%s: preview with its first page %.1f ms after the document (%d pages painted; %.1f ms from "
            "the button); whole PDF %.1f ms (%lld bytes)\n",
            c.name, firstPageMs, painted, measured + firstPageMs, double(pdf.nsecsElapsed()) / 1e6,
            qlonglong(QFileInfo(env.root() + QStringLiteral("/bench.pdf")).size()));
        Bench::Report(c.name, measured, reference, kLimit);
        stall.report(qPrintable(QLatin1String(c.name) + QLatin1String("_stall")));
        Bench::Report(qPrintable(QLatin1String(c.name) + QLatin1String("_preview")), firstPageMs, kPreviewMs,
                      1.0);
    }
    return 0;
}
