// archiwum.dat as another program or a broken disk left it.
// FUZZ_LIBRARIES: plk_shared plk_waluty
#include "FuzzSupport.h"
#include "RateArchive.h"

// Whatever bytes Load is given, the entry count has to stay within Capacity and each entry has to
// encode to RecordSize bytes; a breach ends in a trap, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzFile(data, size, QStringLiteral("archiwum.dat"));
    TRateArchive archive;
    archive.Load(path);
    if (archive.count() > TRateArchive::Capacity)
        __builtin_trap();
    for (const TArchiveEntry& e : archive.entries())
        if (TRateArchive::EncodeRecord(e).size() != TRateArchive::RecordSize)
            __builtin_trap();
    (void)archive.AddIfNew(QStringLiteral("c001z020102.xml"), QStringLiteral("2002-01-02"));
    return 0;
}
