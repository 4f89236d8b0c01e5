// The creation and upgrade scripts (data/*.dat) as a broken disk or another program
// left them: read and split into statements by the organizer's own reader. The input
// is read as stored and, enciphered first, as the text of a script.
// FUZZ_LIBRARIES: plk_db plk_shared
// FUZZ_SEEDS: data
#include "Crypt.h"
#include "FuzzSupport.h"
#include "SqlScript.h"

namespace
{
void check(const QString& path)
{
    QStringList lines;
    if (!LoadScriptLines(path, &lines))
        return;
    const QStringList statements = ScriptStatements(lines);
    qsizetype statementLines = 0;
    for (const QString& s : statements) {
        if (s.trimmed().isEmpty() || s.contains(QStringLiteral("/*")))
            __builtin_trap();
        statementLines += s.count(u'\n') + 1;
    }
    if (statementLines > lines.size())
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    check(FuzzFile(data, size, QStringLiteral("stored.dat")));
    const QByteArray enciphered = EncipherIt(bytes, DefaultEncryptItKey());
    if (EncryptIt(enciphered, DefaultEncryptItKey()) != bytes)
        __builtin_trap();
    check(FuzzFile(reinterpret_cast<const uint8_t*>(enciphered.constData()), size_t(enciphered.size()),
                   QStringLiteral("script.dat")));
    return 0;
}
