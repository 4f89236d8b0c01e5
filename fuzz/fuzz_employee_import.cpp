// An employee sheet (.CSV) as a spreadsheet or a user left it, read and split by the
// import's own reader with the separators a user may type.
// FUZZ_LIBRARIES: plk_people
// FUZZ_SEEDS: tests/fixtures/import tests/fixtures/csv
#include "EmployeeImport.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    const qsizetype lines = bytes.count('\n') + 1;
    for (const QChar separator : {u';', u',', u'\t', u'"', u' '}) {
        QList<QStringList> rows;
        (void)TEmployeeImport::ReadSheet(bytes, separator, &rows);
        if (rows.size() > lines)
            __builtin_trap();
        for (const QStringList& r : std::as_const(rows)) {
            // every line read has a field at least, and no more than a sheet may have
            if (r.isEmpty() || r.size() > TEmployeeImport::kMaxFields)
                __builtin_trap();
            // fields that hold no separator and open with no quote, joined, split back alike
            bool plain = true;
            for (const QString& f : r)
                plain = plain && !f.contains(separator) && !f.startsWith(u'"');
            QStringList again;
            if (plain && (!TEmployeeImport::SplitLine(r.join(separator), separator, &again) || again != r))
                __builtin_trap();
        }
    }
    return 0;
}
