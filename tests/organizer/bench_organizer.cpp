// Benchmark: the organizer's lists on the large office (50,000 terms, 200,000 tasks at
// full scale, full element names on). The global schedule opened and its first screen
// of rows shown, against the bare fetch of its query; the deadline check with about
// 20,000 due rows (200 per scale point) against its seven queries fetched bare plus
// one rebuild of the project tree it tests the elements against; and the check at
// log-in, which tests its rows by the tree's rule without a tree, against the seven
// queries alone.
//   build/tests/bench_organizer [tiny|full|scale]
#include "BenchOffice.h"
#include "BenchReport.h"
#include "BenchStall.h"
#include "Clock.h"
#include "DataBase.h"
#include "DateUtils.h"
#include "DeadlineCheck.h"
#include "GlobalSchedule.h"
#include "InstallationSettings.h"
#include "ProjectTree.h"
#include "RecordList.h"
#include "TestEnv.h"
#include "UserRightsFactory.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace
{
// Filling the list's rows and the element names of a screen may add half of the fetch.
constexpr double kScheduleLimit = 1.5;
// The output lines may add half of what the queries and the tree rebuild take.
constexpr double kCheckLimit = 1.5;
constexpr int kRuns = 5;
constexpr int kScreenRows = 50;
constexpr int kDueRowsPerScale = 200;

// Fetches every row of a query through the client library alone (no value is read).
int bareFetch(TmyDataBase& db, const QString& sql, const QVariantMap& params = {})
{
    if (!db.FBTransaction.isActive())
        db.FBTransaction.start();
    TDbStatement st(&db.DataBase, &db.FBTransaction);
    st.setSQL(sql);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        if (it.value().typeId() == QMetaType::QString)
            st.setString(it.key(), it.value().toString());
        else
            st.setInteger(it.key(), it.value().toInt());
    }
    st.execute();
    int rows = 0;
    while (st.fetch())
        ++rows;
    st.close();
    return rows;
}

// The parameters of one category's query: the window, and the employee for the to-do items.
QVariantMap categoryParams(TDueCategory c, const TDueWindow& w, const QString& employee)
{
    QVariantMap p{{QStringLiteral("IDATAOD"), w.upper}, {QStringLiteral("IDATADO"), w.lower}};
    if (c == TDueCategory::Todo)
        p.insert(QStringLiteral("IDEMPLOYEE"), employee);
    return p;
}

// The due rows of all seven categories for a window.
int dueRows(TmyDataBase& db, const TDueWindow& w, const QString& employee)
{
    int rows = 0;
    for (int c = 0; c < kDueCategoryCount; ++c) {
        const auto cat = static_cast<TDueCategory>(c);
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM (") + TDeadlineCheck::CategorySql(cat) +
                            QStringLiteral(") X");
        if (!db.FBTransaction.isActive())
            db.FBTransaction.start();
        TDbStatement st(&db.DataBase, &db.FBTransaction);
        st.setSQL(sql);
        st.setInteger(QStringLiteral("IDATAOD"), w.upper);
        st.setInteger(QStringLiteral("IDATADO"), w.lower);
        if (cat == TDueCategory::Todo)
            st.setString(QStringLiteral("IDEMPLOYEE"), employee);
        st.execute();
        if (st.fetch())
            rows += st.value(0).toInt();
        st.close();
    }
    return rows;
}

// The day (with no lower bound and 7 days ahead) on which about `target` rows are due.
int dayWithDueRows(TmyDataBase& db, int target, const QString& employee, int* due)
{
    const QDate first(2021, 1, 4);
    int lo = 0, hi = 2000;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int today = DateToDateCode(first.addDays(mid));
        if (dueRows(db, DueWindow(today, 7, 0), employee) < target)
            lo = mid + 1;
        else
            hi = mid;
    }
    const int today = DateToDateCode(first.addDays(lo));
    *due = dueRows(db, DueWindow(today, 7, 0), employee);
    return today;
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
    // the login writes (its password's form): work on a copy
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
    RegisterProjectQueries(db);
    RegisterRecordLists(db);
    TGlobalSchedule::RegisterLists(db);

    // --- the global schedule: open (every row into the list) and a screen of names
    TGlobalSchedule schedule(db);
    schedule.setFullNames(true);
    TDataSet* list = schedule.list();
    QList<qint64> open, fetch;
    int rows = 0;
    QString shown, firstName;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        if (!schedule.Refresh())
            return 1;
        for (int r = 0; r < std::min(kScreenRows, list->RecordCount()); ++r)
            for (int c = 0; c < list->FieldCount(); ++c)
                shown = list->displayText(r, c);
        firstName =
            list->IsEmpty() ? QString() : list->displayText(0, list->FieldIndex(QStringLiteral("PNAME")));
        open << t.nsecsElapsed();
        rows = list->RecordCount();
        const QString sql = list->SQLText();
        list->Close();
        // next to it the same text fetched bare, so that both meet the same load
        t.restart();
        const int bare = bareFetch(db, sql);
        fetch << t.nsecsElapsed();
        if (bare != rows) {
            std::fprintf(stderr, "the bare fetch gave %d rows, the list %d\n", bare, rows);
            return 1;
        }
    }
    if (rows != shape.terms) {
        std::fprintf(stderr, "the schedule has %d rows, not %d\n", rows, shape.terms);
        return 1;
    }

    // --- the deadline check: a worker's check (all seven categories) on the day on
    // which about 200 rows per scale point are due
    const QString worker = BenchOffice::EmployeeId(1);
    int due = 0;
    const int today = dayWithDueRows(db, kDueRowsPerScale * scale, worker, &due);
    Clock::setFixed(QDateTime(DateCodeToDate(today), QTime(9, 0)));
    TProjectTree tree(db, rights);
    TDeadlineCheck check(db);
    check.setTree([&tree] { tree.Rebuild(); }, [&tree](int key) { return tree.ContainsKey(key); });
    const TDueWindow window = check.window();
    // the check at log-in tests its rows by the tree's rule instead of a tree
    TDeadlineCheck atLogin(db);
    tree.Rebuild();
    atLogin.setMembership(tree.Membership());
    QList<qint64> run, reference, login, queriesOnly;
    int lines = 0, loginLines = 0, queries = 0, bareRows = 0;
    Bench::StallMeter checkStall, loginStall;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        QStringList out;
        checkStall.run([&] { out = check.Run(worker); });
        run << t.nsecsElapsed();
        lines = int(out.size());
        queries = check.queriesRun();

        t.restart();
        tree.Rebuild();
        const qint64 rebuilt = t.nsecsElapsed();
        bareRows = 0;
        for (int c = 0; c < kDueCategoryCount; ++c) {
            const auto cat = static_cast<TDueCategory>(c);
            bareRows += bareFetch(db, TDeadlineCheck::CategorySql(cat), categoryParams(cat, window, worker));
        }
        reference << t.nsecsElapsed();
        queriesOnly << t.nsecsElapsed() - rebuilt;

        t.restart();
        loginStall.run([&] { loginLines = int(atLogin.Run(worker).size()); });
        login << t.nsecsElapsed();
    }
    Clock::reset();
    if (bareRows != due || queries != kDueCategoryCount || lines == 0 || loginLines != lines) {
        std::fprintf(stderr, "the check ran %d queries over %d rows (%d expected), %d and %d lines\n",
                     queries, bareRows, due, lines, loginLines);
        return 1;
    }

    const double o = Bench::MedianMs(open), f = Bench::MedianMs(fetch);
    const double c = Bench::MedianMs(run), r = Bench::MedianMs(reference);
    const double l = Bench::MedianMs(login), q = Bench::MedianMs(queriesOnly);
    std::printf("terms %d, median of %d runs\n", rows, kRuns);
    std::printf("global schedule, bare fetch:        %.1f ms\n", f);
    std::printf("global schedule, open and a screen: %.1f ms (first element: %s)\n", o,
                qPrintable(firstName));
    std::printf("deadline check on %s: %d due rows, %d output lines\n", qPrintable(DateCodeToText(today)),
                due, lines);
    std::printf("seven queries bare + tree rebuild:  %.1f ms\n", r);
    std::printf("deadline check:                     %.1f ms\n", c);
    Bench::Report("schedule_open", o, f, kScheduleLimit);
    std::printf("seven queries bare:                 %.1f ms\n", q);
    std::printf("deadline check at log-in (no tree): %.1f ms\n", l);
    Bench::Report("deadline_check", c, r, kCheckLimit);
    Bench::Report("deadline_check_login", l, q, kCheckLimit);
    checkStall.report("deadline_check_stall");
    loginStall.report("deadline_login_stall");
    return 0;
}
