// Benchmark: work time on the large office, its intervals grown to five times the
// generated ones (1,000,000 at full scale). Compares
//   - Calculate with the bare interval query whose rows it walks (rows fetched, values read);
//   - 100,000 GetTaskTime/GetProjectTime calls with a fixed budget of 100 ms;
//   - Start, Stop and the tab's list refresh with the same on an empty database.
//   build/tests/bench_worktime [tiny|full|scale]
#include "BenchOffice.h"
#include "BenchReport.h"
#include "BenchStall.h"
#include "Clock.h"
#include "DataBase.h"
#include "DataSet.h"
#include "InstallationSettings.h"
#include "RCPCalculator.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"
#include "WorkTime.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace
{
constexpr double kCalculateLimit = 1.3;
constexpr double kLookupBudgetMs = 100.0;
constexpr double kWriteLimit = 1.5;
constexpr int kRuns = 5;
constexpr int kWriteRuns = 21;
constexpr int kLookups = 100000;
constexpr int kGrowth = 5; // intervals: the generated ones and four shifted copies

// Four copies of the generated intervals, each four years later (leap days stay
// leap days) and with keys far above the key generator's.
bool growIntervals(TmyDataBase& db, int generated)
{
    return RunUnitOfWork(
               db, TUnitRole::AdHoc, 0,
               [&](TUnit& u) {
                   for (int k = 1; k < kGrowth; ++k)
                       u.execute(QStringLiteral(
                                     "INSERT INTO RCP SELECT IDRCP + :OFFSET, IDTASK, IDEMPLOYEE, DATESTART "
                                     "+ :YEARS, "
                                     "TIMESTART, DATEEND + :YEARS, TIMEEND FROM RCP WHERE IDRCP <= :LAST"),
                                 {{QStringLiteral("OFFSET"), k * 10000000},
                                  {QStringLiteral("YEARS"), k * 40000},
                                  {QStringLiteral("LAST"), generated}});
               })
        .ok();
}

qint64 bareQuery(TmyDataBase& db, int* rows)
{
    QElapsedTimer t;
    t.start();
    if (!db.FBTransaction.isActive())
        db.FBTransaction.start();
    TDbStatement q(&db.DataBase, &db.FBTransaction);
    q.setSQL(TRCPCalculator::IntervalQuery());
    q.execute();
    int n = 0;
    qint64 sink = 0;
    while (q.fetch()) {
        sink += q.value(0).toInt() + q.value(1).toInt() + q.value(2).toString().size() + q.value(3).toInt() +
                q.value(4).toInt() + q.value(5).toInt() + q.value(6).toInt();
        ++n;
    }
    *rows = sink >= 0 ? n : -1;
    return t.nsecsElapsed();
}

struct WriteTimes {
    double start = 0;
    double stop = 0;
    double refresh = 0;
};

// Start, Stop and refresh of one worker on one of his tasks, each at its own minute.
WriteTimes measureWrites(TmyDataBase& db, TUserRightsFactory& rights, int task, const QString& employee)
{
    TWorkTime::RegisterLists(db);
    TWorkTime work(db, rights);
    QList<qint64> start, stop, refresh;
    QDateTime when(QDate(2030, 1, 7), QTime(6, 0));
    for (int i = 0; i < kWriteRuns; ++i) {
        Clock::setFixed(when);
        QElapsedTimer t;
        t.start();
        work.Start(task, employee);
        start << t.nsecsElapsed();
        when = when.addSecs(60);
        Clock::setFixed(when);
        t.restart();
        work.Stop(task, employee);
        stop << t.nsecsElapsed();
        t.restart();
        work.Refresh(task, employee);
        refresh << t.nsecsElapsed();
        when = when.addSecs(60);
    }
    Clock::reset();
    return {Bench::MedianMs(start), Bench::MedianMs(stop), Bench::MedianMs(refresh)};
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
    const QString file = cached.isEmpty() ? QString() : BenchOffice::WorkingCopy(cached, env.root(), &error);
    if (file.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const BenchOffice::Shape shape = BenchOffice::Shape::at(scale);

    TmyDataBase db;
    if (!db.OpenDatabase(file, QStringLiteral("SYSDBA"), QStringLiteral("x")))
        return 1;
    TUserRightsFactory rights(db);
    if (!rights.LogIn(QStringLiteral("admin"), InitialAdminPassword())) {
        std::fprintf(stderr, "the administrator cannot log in\n");
        return 1;
    }
    QElapsedTimer grow;
    grow.start();
    if (!growIntervals(db, shape.intervals)) {
        std::fprintf(stderr, "the intervals could not be copied\n");
        return 1;
    }
    std::printf("intervals grown to %d in %.1f s\n", shape.intervals * kGrowth,
                double(grow.nsecsElapsed()) / 1e9);

    // Calculate against the query it runs
    QList<qint64> query, calculate;
    int rows = 0;
    TRCPCalculator calc(db);
    Bench::StallMeter stall;
    for (int i = 0; i < kRuns; ++i) {
        query << bareQuery(db, &rows);
        QElapsedTimer t;
        t.start();
        stall.run([&] { calc.Calculate(); });
        calculate << t.nsecsElapsed();
    }
    if (rows != shape.intervals * kGrowth || calc.taskTimes().isEmpty()) {
        std::fprintf(stderr, "the interval query gave %d rows, not %d\n", rows, shape.intervals * kGrowth);
        return 1;
    }

    // lookups over the pairs the tables hold, and as many that are absent
    QElapsedTimer t;
    t.start();
    qint64 sum = 0;
    const auto& tasks = calc.taskTimes();
    for (int i = 0; i < kLookups; ++i) {
        const auto& row = tasks.at(i % tasks.size());
        sum += i % 2 ? calc.GetTaskTime(row.task, row.employee)
                     : calc.GetProjectTime(row.project + (i % 4 == 0), row.employee);
    }
    const double lookups = double(t.nsecsElapsed()) / 1e6;

    // Start, Stop and refresh for the first worker on one of his tasks
    int task = 0;
    const QString worker = BenchOffice::EmployeeId(1);
    RunUnitOfWork(db, TUnitRole::AdHoc, 0, [&](TUnit& u) {
        TDbStatement& q = u.execute(QStringLiteral("SELECT FIRST 1 IDTASK FROM RCP WHERE IDEMPLOYEE=:E"),
                                    {{QStringLiteral("E"), worker}});
        task = q.fetch() ? q.value(0).toInt() : 0;
    });
    const WriteTimes office = measureWrites(db, rights, task, worker);

    TestDatabase empty;
    if (!empty.ok() ||
        !empty.exec(
            {QStringLiteral("INSERT INTO EMPLOYEES (IDEMPLOYEE, NAME, SURNAME, ISADMIN) VALUES ('%1', "
                            "'A', 'B', 'N')")
                 .arg(worker)})) {
        std::fprintf(stderr, "%s\n", qPrintable(empty.error()));
        return 1;
    }
    // the office commits with forced writes on; so does the empty database here
    TDbConnection::setForcedWrites(empty.location(), empty.user(), empty.password(), true);
    TmyDataBase emptyDb;
    if (!emptyDb.OpenDatabase(empty.location(), empty.user(), empty.password()))
        return 1;
    TUserRightsFactory emptyRights(emptyDb);
    const WriteTimes bare = measureWrites(emptyDb, emptyRights, task, worker);

    const double q = Bench::MedianMs(query), c = Bench::MedianMs(calculate);
    std::printf("intervals %d, task rows %lld, project rows %lld, median of %d runs (checksum %lld)\n", rows,
                qlonglong(calc.taskTimes().size()), qlonglong(calc.projectTimes().size()), kRuns,
                qlonglong(sum));
    std::printf("interval query alone: %.1f ms\n", q);
    std::printf("Calculate:            %.1f ms\n", c);
    std::printf("%d lookups:       %.2f ms\n", kLookups, lookups);
    std::printf("Start   office %.2f ms, empty %.2f ms\n", office.start, bare.start);
    std::printf("Stop    office %.2f ms, empty %.2f ms\n", office.stop, bare.stop);
    std::printf("Refresh office %.2f ms, empty %.2f ms\n", office.refresh, bare.refresh);
    Bench::Report("rcp_calculate", c, q, kCalculateLimit);
    stall.report("rcp_calculate_stall");
    Bench::Report("rcp_lookups", lookups, kLookupBudgetMs, 1.0);
    Bench::Report("rcp_start", office.start, bare.start, kWriteLimit);
    Bench::Report("rcp_stop", office.stop, bare.stop, kWriteLimit);
    Bench::Report("rcp_refresh", office.refresh, bare.refresh, kWriteLimit);
    return 0;
}
