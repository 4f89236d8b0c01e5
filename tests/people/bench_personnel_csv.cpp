// Benchmark: exporting the office's personnel list (100,000 rows at full scale) to CSV
// against reading that list.
//   build/tests/bench_personnel_csv [tiny|full|scale]
#include "BenchOffice.h"
#include "BenchReport.h"
#include "DataBase.h"
#include "GridColumnsModel.h"
#include "PersonnelFile.h"
#include "QBExportToCSV.h"
#include "TablePageDispatcher.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

namespace
{
// Collecting the grid's texts and writing them may take twice as long as reading the
// rows from the database.
constexpr double kExportLimit = 2.0;
// Number of repetitions; the medians of the three series are what gets printed and reported.
constexpr int kRuns = 3;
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
    // Opens the prepared database itself, not a working copy: the benchmark only reads the list
    // and writes its CSV elsewhere.
    const QString file = BenchOffice::Prepare(scale, &error);
    if (file.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const int rows = BenchOffice::Shape::at(scale).employees;

    TmyDataBase db;
    if (!db.OpenDatabase(file, QStringLiteral("SYSDBA"), QStringLiteral("x")))
        return 1;
    // The list definitions are registered before the sort defaults are reset and before the
    // personnel object is built on the same database.
    TPersonnelFile::RegisterLists(db);
    db.ResetSortDefaults();
    TPersonnelFile personnel(db);
    // The model is built once over the personnel list and reused: the refresh in each run renews
    // the rows behind it. The pairs give the field and the column title, and these six columns are
    // what the export collects.
    TGridColumnsModel model(personnel.list(), {{"IDEMPLOYEE", "Nr ewid."},
                                               {"NAME_O", "Nazwisko"},
                                               {"NIP", "NIP"},
                                               {"UNIT_O", "Dział"},
                                               {"WORKPOS_O", "Stanowisko"},
                                               {"LOCALIZATION_O", "Lokalizacja"}});
    const QString out = env.root() + QStringLiteral("/osobowa.csv");
    QList<qint64> read, collect, exported;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        // The baseline is the refresh of the list. The row count must equal the number of
        // employees for this scale, or a partly filled list would make both reading and exporting
        // look cheaper than they are.
        if (!personnel.Refresh() || personnel.list()->RecordCount() != rows) {
            std::fprintf(stderr, "the list has %d rows, not %d\n", personnel.list()->RecordCount(), rows);
            return 1;
        }
        read << t.nsecsElapsed();

        t.restart();
        const TQBExportToCSV::Table table = TTablePageDispatcher::CollectTable(model);
        collect << t.nsecsElapsed();
        // The clock is not restarted after collecting, so exported covers collecting plus writing.
        // With 30 ms to collect and 20 ms to write, the series get 30 and 50.
        if (!TQBExportToCSV::Write(table, out)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
            return 1;
        }
        exported << t.nsecsElapsed();
    }
    const double r = Bench::MedianMs(read), c = Bench::MedianMs(collect), e = Bench::MedianMs(exported);
    std::printf("rows %d, file %lld bytes, median of %d runs\n", rows, QFileInfo(out).size(), kRuns);
    std::printf("read the list      %.1f ms\nexport (collect)   %.1f ms\nexport (total)     %.1f ms\n", r, c,
                e);
    // Compares the total export, not the collecting step alone, with reading the list; the
    // collecting time is only printed.
    Bench::Report("personnel_csv", e, r, kExportLimit);
    return 0;
}
