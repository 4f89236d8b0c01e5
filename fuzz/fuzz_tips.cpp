// porady.dat as an update check installed it from the news server: the tip window
// reads it and draws tips from it.
// FUZZ_LIBRARIES: plk_shared plk_comm_files
#include "FuzzSupport.h"
#include "NewsFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TTipCollection tips;
    tips.Load(FuzzFile(data, size, QStringLiteral("porady.dat")));
    if (tips.count() > TTipCollection::kMaxTips)
        __builtin_trap();
    for (int i = 0; i < tips.count(); ++i)
        if (tips.tip(i).trimmed().isEmpty() || tips.tip(i).contains(u'\n'))
            __builtin_trap();
    QRandomGenerator rng(size);
    int last = -1;
    for (int i = 0; i < 8; ++i) {
        const int next = tips.NextIndex(rng);
        if (tips.count() < 2 ? next != -1 : (next < 0 || next >= tips.count() || next == last))
            __builtin_trap();
        last = next;
    }
    return 0;
}
