// Benchmark (not a test): exporting a personnel list of 100,000 rows to CSV
// against reading that list. Prints both times and their ratio; the export should
// take no more than twice the read.
//
//   build-people/tests/bench_personnel_csv [rows]
#include "DataBase.h"
#include "DateUtils.h"
#include "GridColumnsModel.h"
#include "PersonnelFile.h"
#include "QBExportToCSV.h"
#include "TablePageDispatcher.h"
#include "TestDatabase.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    TestEnv env;
    TestDatabase tdb;
    if (!tdb.ok()) {
        std::fprintf(stderr, "database: %s\n", qPrintable(tdb.error()));
        return 1;
    }
    QString error;
    const QString fill = QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
        "INSERT INTO DICTIONARY VALUES (900001, 'UNITN', 'Dział sprzedaży', NULL, NULL); "
        "INSERT INTO DICTIONARY VALUES (900002, 'POSIT', 'Specjalista', NULL, NULL); "
        "INSERT INTO DICTIONARY VALUES (900003, 'LOCAL', 'Łódź', NULL, NULL); "
        "WHILE (I < %1) DO BEGIN "
        "INSERT INTO EMPLOYEES (IDEMPLOYEE, ISFOREIGN, NIP, SURNAME, NAME, UNIT, WORKPOS, LOCALIZATION, ISADMIN) "
        "VALUES ('P' || :I, ' ', '123-456-78-90', 'Nazwisko' || :I, 'Imię', 900001, 900002, "
        "CASE WHEN MOD(:I, 2) = 0 THEN 900003 ELSE -1 END, 'N'); "
        "I = I + 1; END END").arg(rows);
    if (!tdb.exec({fill}, &error)) {
        std::fprintf(stderr, "fill: %s\n", qPrintable(error));
        return 1;
    }

    TmyDataBase db;
    if (!db.OpenDatabase(tdb.location(), tdb.user(), tdb.password()))
        return 1;
    TPersonnelFile::RegisterLists(db);
    db.ResetSortDefaults();
    TPersonnelFile file(db);
    TGridColumnsModel model(file.list(), {{"IDEMPLOYEE", "Nr ewid."},
                                          {"NAME_O", "Nazwisko"},
                                          {"NIP", "NIP"},
                                          {"UNIT_O", "Dział"},
                                          {"WORKPOS_O", "Stanowisko"},
                                          {"LOCALIZATION_O", "Lokalizacja"}});

    QElapsedTimer t;
    t.start();
    if (!file.Refresh())
        return 1;
    const qint64 readMs = t.elapsed();

    const QString out = env.root() + QStringLiteral("/osobowa.csv");
    t.restart();
    const TQBExportToCSV::Table table = TTablePageDispatcher::CollectTable(model);
    const qint64 collectMs = t.elapsed();
    const bool ok = TQBExportToCSV::Write(table, out);
    const qint64 exportMs = t.elapsed();

    std::printf("rows %d\nread the list      %lld ms\nexport (collect)   %lld ms\nexport (total)     %lld ms\n"
                "file               %lld bytes, %s\nratio export/read  %.2f\n",
                file.list()->RecordCount(), readMs, collectMs, exportMs, QFileInfo(out).size(),
                ok ? "written" : "FAILED", readMs > 0 ? double(exportMs) / double(readMs) : 0.0);
    return ok && file.list()->RecordCount() == rows ? 0 : 1;
}
