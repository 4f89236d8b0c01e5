// Benchmark: the reservations and orders pages on the office data with a busy resource
// added (200 bookings per scale point on one resource: 20,000 at full scale) and more
// orders, against the bare fetch of the same rows; the save unit on the busy resource
// against one on an empty resource.
//   build/tests/bench_resources [tiny|full|scale]
#include "BenchOffice.h"
#include "BenchReport.h"
#include "DataBase.h"
#include "Orders.h"
#include "Reservations.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace
{
// Limits for the ratio of the page refresh to the bare fetch, and of a save on the busy resource
// to one on the empty resource. The save limit is the looser one, but it still shows when the cost
// of a save grows with the number of bookings on the resource.
constexpr double kRefreshLimit = 1.3;
constexpr double kSaveLimit = 3.0;
constexpr int kRuns = 5;
constexpr int kSaves = 50;
// Dictionary keys of the two resources that fill creates. The bookings and the timed saves refer
// to them, so they must not collide with keys already in the office data.
constexpr int kBusy = 990001;
constexpr int kEmpty = 990002;

// Fetches every value of the list's query as it stands: what the page shows, without the page.
qint64 bareFetch(TmyDataBase& db, const QString& sql, const QVariantMap& params, int* rows)
{
    // Timed from before the transaction starts until after the commit, so the baseline contains
    // the full round of preparing, running and fetching the query.
    QElapsedTimer t;
    t.start();
    TDbTransaction tr(&db.DataBase, Tpb::readCommittedRead());
    tr.start();
    TDbStatement q(&db.DataBase, &tr);
    q.setSQL(sql);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        q.setParam(it.key(), it.value());
    q.execute();
    int n = 0;
    while (q.fetch()) {
        // Reads each column although the value is thrown away; a loop that only fetched would
        // leave out the conversion of the values, which a page has to pay for.
        for (int c = 0; c < q.columnCount(); ++c)
            (void)q.value(c);
        ++n;
    }
    // The cursor is closed before the commit ends the transaction it belongs to.
    q.close();
    tr.commit();
    *rows = n;
    return t.nsecsElapsed();
}

bool fill(TmyDataBase& db, int busy, int orders)
{
    // one resource booked hour after hour, eight hours a day, from 2021-01-04 on
    const QString sql =
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE D DATE; DECLARE K INTEGER; BEGIN "
            "INSERT INTO DICTIONARY VALUES (%1, 'ZASOB', 'Sala zajęta', '', ''); "
            "INSERT INTO DICTIONARY VALUES (%2, 'ZASOB', 'Sala wolna', '', ''); "
            "WHILE (I < %3) DO BEGIN "
            "  D = CAST('2021-01-04' AS DATE) + I / 8; "
            "  K = EXTRACT(YEAR FROM D) * 10000 + EXTRACT(MONTH FROM D) * 100 + EXTRACT(DAY FROM D); "
            "  INSERT INTO RESERVATIONS (IDRESERVATION, IDDICSTUFF, DATESINCE, TIMESINCE, DATETO, TIMETO, "
            "WHO, "
            "    DESCRIPTION, OTHER) VALUES (5000000 + :I, %1, :K, 800 + MOD(:I, 8) * 100, :K, "
            "    900 + MOD(:I, 8) * 100, '', '', ''); "
            "  I = I + 1; END "
            "I = 0; WHILE (I < %4) DO BEGIN "
            "  INSERT INTO ORDERS (IDORDER, NUMBER, ORDERDATE, NAME, IDDICORDER, IDDICFIRM, DATESINCE, "
            "DATETO, "
            "    DEADLINE, NETTO, VAT, BRUTTO, DESCRIPTION) VALUES (5000000 + :I, 'B/' || :I, 20220101, "
            "'dodatkowe', "
            "    -1, -1, 0, 0, 0, 100, 23, 123, ''); "
            "  I = I + 1; END END")
            .arg(kBusy)
            .arg(kEmpty)
            .arg(busy)
            .arg(orders);
    // The block runs in a guarded transaction and is committed only if it went through. A database
    // error is printed and turned into false, which ends main before anything is measured.
    try {
        TTransactionGuard tr(db.DBFMySqlTransaction);
        db.DataBase.executeImmediate(db.DBFMySqlTransaction, sql);
        tr.commit();
        return true;
    } catch (const TDbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return false;
    }
}

// Returns the median time of one save in milliseconds, or -1 if a save was refused; a real median
// cannot be negative, so the caller can test for it. A second call for the same resource would
// meet its own bookings from the first and give -1.
double medianSave(TReservationBook& book, int resource)
{
    QList<qint64> times;
    for (int i = 0; i < kSaves; ++i) {
        TReservationRecord r;
        r.IDDICSTUFF = resource;
        // eight hours a day in January 2030, after every booking of the office
        r.DATESINCE = r.DATETO = 20300101 + i / 8;
        r.TIMESINCE = 800 + (i % 8) * 100;
        // Each booking ends at the minute the next one starts. The run relies on touching bookings
        // not counting as an overlap.
        r.TIMETO = r.TIMESINCE + 100;
        // Started after the record is filled, so only the save unit is timed.
        QElapsedTimer t;
        t.start();
        if (book.Save(&r) != TReservationSave::Saved)
            return -1;
        times << t.nsecsElapsed();
    }
    return Bench::MedianMs(times);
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
    QTemporaryDir dir;
    // The filling and the saves change the data, so they go to a copy in the temporary folder, and
    // the prepared database can be used again.
    const QString file = cached.isEmpty() ? QString() : BenchOffice::WorkingCopy(cached, dir.path(), &error);
    if (file.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    TmyDataBase db;
    if (!db.OpenDatabase(file, QStringLiteral("SYSDBA"), QStringLiteral("x"))) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
        return 1;
    }
    // Must be in place before the lists are refreshed, as the added rows are part of what both
    // sides fetch. At full scale, 100, this means 20,000 bookings and 90,000 orders.
    const int busy = 200 * scale;
    if (!fill(db, busy, 900 * scale))
        return 1;
    TReservationBook::RegisterLists(db);
    TOrdersRegister::RegisterLists(db);
    db.ResetSortDefaults();
    TReservationBook book(db);
    TOrdersRegister orders(db);

    QList<qint64> resPage, resBare, ordPage, ordBare;
    int resRows = 0, ordRows = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        if (!book.Refresh())
            return 1;
        (void)book.list()->model()->rowCount();
        resPage << t.nsecsElapsed();
        // The page and the bare fetch alternate within a run, so both work under similar cache
        // conditions. The query text is taken from the list after its refresh, which keeps the two
        // sides on the same statement.
        resBare << bareFetch(db, book.list()->SQLText(), {}, &resRows);
        t.restart();
        if (!orders.Refresh())
            return 1;
        (void)orders.list()->model()->rowCount();
        ordPage << t.nsecsElapsed();
        ordBare << bareFetch(db, orders.list()->SQLText(), {}, &ordRows);
    }
    // Run after the refresh measurements, because the saves add 100 rows to the reservations that
    // would otherwise change the page being measured.
    const double emptySave = medianSave(book, kEmpty);
    const double busySave = medianSave(book, kBusy);
    // One refused save spoils its whole series, so the program stops instead of reporting a ratio
    // built on -1.
    if (emptySave < 0 || busySave < 0) {
        std::fprintf(stderr, "a save did not go through\n");
        return 1;
    }
    std::printf("reservations %d rows (%d on the busy resource), orders %d rows; median of %d runs\n",
                resRows, busy, ordRows, kRuns);
    std::printf("reservations page refresh: %.1f ms, bare fetch %.1f ms\n", Bench::MedianMs(resPage),
                Bench::MedianMs(resBare));
    std::printf("orders page refresh:       %.1f ms, bare fetch %.1f ms\n", Bench::MedianMs(ordPage),
                Bench::MedianMs(ordBare));
    std::printf("save unit: busy resource %.2f ms, empty resource %.2f ms (median of %d)\n", busySave,
                emptySave, kSaves);
    Bench::Report("reservations_refresh", Bench::MedianMs(resPage), Bench::MedianMs(resBare), kRefreshLimit);
    Bench::Report("orders_refresh", Bench::MedianMs(ordPage), Bench::MedianMs(ordBare), kRefreshLimit);
    Bench::Report("reservation_save_busy", busySave, emptySave, kSaveLimit);
    return 0;
}
