// Benchmark: the employee import of a Windows-1250 sheet of 20 columns with one line per
// employee of the office (100,000 at full scale), against the bare work underneath:
// loading against reading, decoding and splitting the file; verification against
// reading the numbers and the three dictionaries; the import against the same inserts
// run through the data layer.
//   build/tests/bench_import [tiny|full|scale]
#include "BenchOffice.h"
#include "BenchReport.h"
#include "BenchStall.h"
#include "DataBase.h"
#include "EmployeeImport.h"
#include "ScriptedMessenger.h"
#include "TestEnv.h"
#include "TextCodec.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace
{
// Passed to Bench::Report together with two medians, that of the import's own step and that of the
// bare work it is measured against. Each pair covers the same sheet, so a change to one side of a
// measurement needs the same change on the other.
constexpr double kLoadLimit = 2.0;
constexpr double kVerifyLimit = 1.5;
constexpr double kImportLimit = 1.3;
constexpr int kRuns = 5;       // loading and verification: short, so more runs against the noise
constexpr int kInsertRuns = 3; // each run adds and removes every line's person
// makeSheet fills 16 fields with values of its own and pads the rest up to this width.
constexpr int kColumns = 20;

// A sheet of new people: numbers "N0000001".., Polish letters, dictionary texts that exist.
QByteArray makeSheet(int lines)
{
    QString text;
    // Widened to qsizetype before multiplying, so the product is not computed in int. At 100,000
    // lines it reserves 20,000,000 characters.
    text.reserve(qsizetype(lines) * 200);
    for (int i = 1; i <= lines; ++i) {
        QStringList f;
        f << QStringLiteral("N%1").arg(i, 7, 10, QLatin1Char('0')) << QStringLiteral("Łucja")
          << QStringLiteral("Żółkiewska-%1").arg(i)
          << QStringLiteral("123-456-78-%1").arg(i % 100, 2, 10, QLatin1Char('0'))
          << QStringLiteral("osoba%1@example.pl").arg(i) << QStringLiteral("UNITN %1").arg(i % 20 + 1)
          << QStringLiteral("POSIT %1").arg(i % 30 + 1) << QStringLiteral("LOCAL %1").arg(i % 10 + 1)
          << QStringLiteral("ul. Długa") << QString::number(i % 200) << QStringLiteral("Kraków")
          << QStringLiteral("30-001") << QStringLiteral("Polska") << QStringLiteral("\"+48 12 345 67 89\"")
          << QStringLiteral("\"Długa 5; Kraków\"") << QStringLiteral("uwagi");
        // The padding is named after its zero-based position: x16 to x19.
        while (f.size() < kColumns)
            f << QStringLiteral("x%1").arg(f.size());
        text += f.join(u';');
        text += QStringLiteral("\r\n");
    }
    return EncodeText(text, "WINDOWS-1250");
}

// The rows as the import binds them, inserted through a statement of the data layer.
qint64 bareInserts(TmyDataBase& db, const TEmployeeImport& imp, int lines)
{
    // The clock covers opening the transaction, preparing the statement and the commit, not just
    // the row loop.
    QElapsedTimer t;
    t.start();
    TDbTransaction tr(&db.DataBase, Tpb::serverDefaults(30));
    tr.start();
    TDbStatement q(&db.DataBase, &tr);
    q.setSQL(db.statementTemplate(QStringLiteral("DBFUEmployees"))->InsertSQL);
    q.prepare();
    // Bound once before the loop, since they are the same for every row; the loop sets only the
    // fields that change.
    for (const char* name : {"ISFOREIGN", "USERID", "PWD"})
        q.setNull(QLatin1String(name));
    // Indexed by the import's field number, so the order must follow the sheet's columns and there
    // must be at least kImportFieldCount entries. The three nullptr places, 5 to 7, are the
    // dictionary texts, which are bound below as keys instead.
    const char* text[] = {"IDEMPLOYEE", "NAME",  "SURNAME", "NIP",    "EMAIL", nullptr,
                          nullptr,      nullptr, "ADDRESS", "NUMBER", "CITY",  "POSTCODE",
                          "COUNTRY",    "PHONE", "CONTACT", "OTHER"};
    for (int row = 1; row <= lines; ++row) {
        for (int list = 0; list < kImportFieldCount; ++list)
            if (text[list])
                q.setString(QLatin1String(text[list]), imp.sheet().cell(row, list + 1).trimmed());
        // the keys as verification found them: first entry of each kind
        q.setInteger(QStringLiteral("UNIT"), BenchOffice::DictionaryKey("UNITN", row % 20));
        // Same remainder as in makeSheet, without the one added there for the text: row 31 asks
        // for index 1, and its sheet line reads POSIT 2.
        q.setInteger(QStringLiteral("WORKPOS"), BenchOffice::DictionaryKey("POSIT", row % 30));
        q.setInteger(QStringLiteral("LOCALIZATION"), BenchOffice::DictionaryKey("LOCAL", row % 10));
        q.execute();
    }
    // Inside the measured time, so the cost of making the rows permanent counts too.
    tr.commit();
    return t.nsecsElapsed();
}

// Finds the added people by the letter N that makeSheet puts before every number; any other
// employee whose number starts with N would be deleted as well. False means the unit of work
// failed, and the callers then stop the benchmark.
bool removeNewPeople(TmyDataBase& db)
{
    return RunUnitOfWork(db, TUnitRole::Write, 0,
                         [](TUnit& u) {
                             u.execute(
                                 QStringLiteral("DELETE FROM EMPLOYEES WHERE IDEMPLOYEE STARTING WITH 'N'"));
                         })
        .ok();
}
} // namespace

// The order matters: loading gives the sheet, the mapping ties fields to its columns, verification
// uses both, and the insert runs read the sheet still held by the importer. Returns 2 for a
// refused scale, 1 when a step fails and 0 after the reports.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int scale = Bench::ScaleArgument(argc, argv);
    if (scale < 0)
        return 2;
    Bench::UseBuildBinDir();
    TestEnv env;
    ScriptedMessenger messenger;
    QString error;
    const QString cached = BenchOffice::Prepare(scale, &error);
    QTemporaryDir dir;
    // An empty path from either step ends in the one check below, which prints the error.
    const QString file = cached.isEmpty() ? QString() : BenchOffice::WorkingCopy(cached, dir.path(), &error);
    if (file.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const int lines = BenchOffice::Shape::at(scale).employees;
    const QString sheetFile = dir.path() + QStringLiteral("/arkusz.csv");
    {
        // The block closes the file, and so flushes it, before the first timed read.
        QFile f(sheetFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(makeSheet(lines)) < 0)
            return 1;
    }

    TmyDataBase db;
    if (!db.OpenDatabase(file, QStringLiteral("SYSDBA"), QStringLiteral("x")))
        return 1;
    TEmployeeImport imp(db, dir.path());

    QList<qint64> read, loaded, lookups, verified;
    Bench::StallMeter loadStall, verifyStall;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        QFile f(sheetFile);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        QList<QStringList> rows;
        // A different line count would make the bare time stand for other work than the load.
        if (!TEmployeeImport::ReadSheet(f.readAll(), u';', &rows) || rows.size() != lines) {
            std::fprintf(stderr, "the sheet reads as %lld lines, not %d\n", qlonglong(rows.size()), lines);
            return 1;
        }
        read << t.nsecsElapsed();

        t.restart();
        TEmployeeImport::LoadResult lr{};
        loadStall.run([&] { lr = imp.Load(sheetFile, QStringLiteral(";"), true); });
        if (lr != TEmployeeImport::LoadResult::Loaded)
            return 1;
        loaded << t.nsecsElapsed();
    }
    // Field 0 takes column 1, the same shift bareInserts uses when it reads cells.
    for (int list = 0; list < kImportFieldCount; ++list)
        imp.setMapping(list, list + 1);

    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        const TWorkResult r = RunUnitOfWork(db, TUnitRole::AdHoc, 0, [](TUnit& u) {
            for (const char* sql :
                 {"SELECT IDEMPLOYEE FROM EMPLOYEES",
                  "SELECT IDTYPE, DESCRIPTION, IDDICTIONARY FROM DICTIONARY WHERE IDTYPE IN "
                  "('UNITN', 'POSIT', 'LOCAL') AND DESCRIPTION IS NOT NULL"}) {
                TDbStatement& q = u.execute(QLatin1String(sql));
                // Every value is fetched and dropped, so the bare time includes taking the data
                // out of the rows but not storing or comparing it.
                while (q.fetch())
                    for (int c = 0; c < q.columnCount(); ++c)
                        (void)q.value(c);
            }
        });
        if (!r)
            return 1;
        lookups << t.nsecsElapsed();

        t.restart();
        bool verifiedOk = false;
        verifyStall.run([&] { verifiedOk = imp.Verify(); });
        if (!verifiedOk) {
            std::fprintf(stderr, "verification failed: %s\n", qPrintable(imp.sheet().remarks.value(0)));
            return 1;
        }
        verified << t.nsecsElapsed();
    }

    // Bare inserts and the import take turns, each on a table just emptied of the new
    // people, so both meet the same table and the same disk.
    QList<qint64> bare, imported;
    for (int run = 0; run < kInsertRuns; ++run) {
        bare << bareInserts(db, imp, lines);
        if (!removeNewPeople(db))
            return 1;
        // Set before the clock starts, and again for each import.
        messenger.answerAsk(true);
        QElapsedTimer t;
        t.start();
        // Reuses the sheet, mapping and verification from above; none of them is repeated between
        // runs.
        const int added = imp.Import();
        imported << t.nsecsElapsed();
        if (added != lines) {
            std::fprintf(stderr, "the import added %d rows, not %d\n", added, lines);
            return 1;
        }
        if (!removeNewPeople(db))
            return 1;
    }

    // With five runs the median is the third fastest, so a single slow run does not move it.
    const double r = Bench::MedianMs(read), l = Bench::MedianMs(loaded), q = Bench::MedianMs(lookups),
                 v = Bench::MedianMs(verified), b = Bench::MedianMs(bare), i = Bench::MedianMs(imported);
    std::printf("lines %d of %d columns, file %lld bytes, median of %d runs (inserts %d)\n", lines, kColumns,
                QFile(sheetFile).size(), kRuns, kInsertRuns);
    std::printf("read+decode+split  %.1f ms\nload               %.1f ms\n", r, l);
    std::printf("bare look-ups      %.1f ms\nverification       %.1f ms\n", q, v);
    std::printf("bare inserts       %.1f ms\nimport             %.1f ms\n", b, i);
    Bench::Report("import_load", l, r, kLoadLimit);
    Bench::Report("import_verify", v, q, kVerifyLimit);
    loadStall.report("import_load_stall");
    verifyStall.report("import_verify_stall");
    Bench::Report("import_insert", i, b, kImportLimit);
    return 0;
}
