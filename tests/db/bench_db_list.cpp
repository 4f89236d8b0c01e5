// Benchmark: opening the office's notes (100,000 rows at full scale) as a list through
// the data module and its table model, against isql-fb fetching the same query on the
// same database.
//   build/tests/bench_db_list [tiny|full|scale]
#include "BenchOffice.h"
#include "BenchReport.h"
#include "DataBase.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

namespace
{
const char* kQuery = "SELECT IDNOTE, IDPROJECT, IDDICNOTETYPE, NOTEDATE, NAME, DONE, ASSIGNEDTO FROM NOTES "
                     "ORDER BY NOTEDATE, IDNOTE";
// The module hands the grid typed values; isql-fb only prints text. Opening may take
// at most this many times as long as isql-fb's whole run (its start included).
constexpr double kOpenLimit = 1.5;
// With every cell converted to its display text, the work isql-fb does as well.
constexpr double kTextsLimit = 2.0;
constexpr int kRuns = 5;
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
    const QString file = BenchOffice::Prepare(scale, &error);
    if (file.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const int rows = BenchOffice::Shape::at(scale).notes;
    const QString user = QStringLiteral("SYSDBA");

    QList<qint64> module, moduleAll, isql;
    qint64 chars = 0;
    for (int run = 0; run < kRuns; ++run) {
        // the data module: attach, open the list, hand it to the model (what a grid needs)
        QElapsedTimer t;
        t.start();
        TmyDataBase db;
        if (!db.OpenDatabase(file, user, QStringLiteral("x"))) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
            return 1;
        }
        TDataSet* ds = db.RegisterListQuery(QStringLiteral("DBFBench"), QString::fromLatin1(kQuery));
        if (!db.OpenList(ds, 1) || ds->RecordCount() != rows) {
            std::fprintf(stderr, "the list has %d rows, not %d\n", ds->RecordCount(), rows);
            return 1;
        }
        TDataSetModel* m = ds->model();
        volatile int n = m->rowCount();
        (void)n;
        module << t.nsecsElapsed();
        // and every cell converted to its display text, as isql-fb formats every value
        chars = 0;
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                chars += m->data(m->index(r, c)).toString().size();
        moduleAll << t.nsecsElapsed();
        db.CloseDatabase();

        QElapsedTimer ti;
        ti.start();
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"),
                                            QStringLiteral("UTF8"), QStringLiteral("-user"), user, file});
        if (!p.waitForStarted()) {
            std::fprintf(stderr, "isql-fb does not start\n");
            return 1;
        }
        p.write(QByteArray(kQuery) + ";\n");
        p.closeWriteChannel();
        p.waitForFinished(-1);
        isql << ti.nsecsElapsed();
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            std::fprintf(stderr, "isql-fb failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
    }
    const double a = Bench::MedianMs(module), b = Bench::MedianMs(moduleAll), c = Bench::MedianMs(isql);
    std::printf("rows %d (%lld characters of cell text), median of %d runs\n", rows, chars, kRuns);
    std::printf("data module + model:                  %.1f ms\n", a);
    std::printf("data module + model + all cell texts: %.1f ms\n", b);
    std::printf("isql-fb:                              %.1f ms\n", c);
    Bench::Report("list_open", a, c, kOpenLimit);
    Bench::Report("list_open_texts", b, c, kTextsLimit);
    return 0;
}
