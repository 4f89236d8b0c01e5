// The output of the backup check as "Sprawdź kopię" reads it: any bytes, also not
// UTF-8, with NULs, without a line end or with nothing but blanks.
// FUZZ_LIBRARIES: plk_dorvask_verdict
#include "BackupVerdict.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray output = FuzzBytes(data, size);
    const QString verdict = CheckVerdict(output);
    // one line of text, trimmed, for the notice
    for (QChar c : verdict)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            __builtin_trap();
    if (verdict != verdict.trimmed())
        __builtin_trap();
    // a verdict comes only from bytes that hold more than blanks
    if (!verdict.isEmpty() && output.trimmed().isEmpty())
        __builtin_trap();
    // whatever precedes the last line does not change it
    if (!verdict.isEmpty() && CheckVerdict("gbak: ERROR: x\n" + output) != verdict)
        __builtin_trap();
    return 0;
}
