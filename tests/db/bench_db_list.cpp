// Benchmark (not a test): opening a list of 100,000 rows through the data module and
// its table model, against isql-fb fetching the same query on the same database.
//   build/tests/bench_db_list [rows]
// Prints the median times and the ratio module / isql-fb.
#include "DataBase.h"
#include "SqlScript.h"
#include "TestDatabase.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace {
const char* kQuery = "SELECT IDNOTE, IDPROJECT, IDDICNOTETYPE, NOTEDATE, NAME, DONE, ASSIGNEDTO FROM NOTES "
                     "ORDER BY NOTEDATE, IDNOTE";

qint64 median(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 100000;
    if (qEnvironmentVariableIsEmpty("PLENMARK_BIN_DIR"))
        qputenv("PLENMARK_BIN_DIR", QFile::encodeName(QCoreApplication::applicationDirPath() + "/../bin"));
    TestEnv env;
    TestDatabase tdb;
    if (!tdb.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(tdb.error()));
        return 1;
    }
    QString err;
    const QString fill = QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
        "INSERT INTO NOTES (IDNOTE, IDPROJECT, IDDICNOTETYPE, NOTEDATE, NAME, BODY, DONE, ASSIGNEDTO) VALUES "
        "(:I, MOD(:I, 500), -1, 20200101 + MOD(:I, 28), 'Notatka numer ' || :I || ' – spotkanie zespołu', '', "
        "'N', 2); I = I + 1; END END").arg(rows);
    if (!tdb.exec({fill}, &err)) {
        std::fprintf(stderr, "fill: %s\n", qPrintable(err));
        return 1;
    }

    QList<qint64> module, moduleAll, isql;
    for (int run = 0; run < 5; ++run) {
        // the data module: attach, open the list, hand it to the model (what a grid needs)
        QElapsedTimer t;
        t.start();
        TmyDataBase db;
        db.OpenDatabase(tdb.location(), tdb.user(), tdb.password());
        TDataSet* ds = db.RegisterListQuery(QStringLiteral("DBFBench"), QString::fromLatin1(kQuery));
        if (!db.OpenList(ds, 1) || ds->RecordCount() != rows)
            return 2;
        TDataSetModel* m = ds->model();
        volatile int n = m->rowCount();
        (void)n;
        module << t.elapsed();
        // and every cell converted to its display text, as isql-fb formats every value
        qint64 chars = 0;
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                chars += m->data(m->index(r, c)).toString().size();
        moduleAll << t.elapsed();
        db.CloseDatabase();

        QElapsedTimer ti;
        ti.start();
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                            QStringLiteral("-user"), tdb.user(), tdb.location()});
        p.waitForStarted();
        p.write(QByteArray(kQuery) + ";\n");
        p.closeWriteChannel();
        p.waitForFinished(120000);
        isql << ti.elapsed();
        if (p.exitCode() != 0)
            return 3;
    }
    const qint64 a = median(module), b = median(moduleAll), c = median(isql);
    std::printf("rows: %d\n", rows);
    std::printf("data module + model:                 %lld ms\n", a);
    std::printf("data module + model + all cell texts: %lld ms\n", b);
    std::printf("isql-fb:                             %lld ms\n", c);
    std::printf("ratio module / isql-fb:              %.2f (with all cell texts %.2f)\n", double(a) / double(c),
                double(b) / double(c));
    return 0;
}
