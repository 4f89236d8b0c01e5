// A bank list and a branch list as the server might send them.
// FUZZ_LIBRARIES: plk_shared plk_tarsilo
// FUZZ_SEEDS: tests/fixtures/banki
#include "BankLists.h"
#include "ElementScanner.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TLines lines(FuzzBytes(data, size));
    for (TBankListKind kind : {TBankListKind::Banki, TBankListKind::Oddzialy}) {
        TBankList list;
        if (ParseBankListLines(lines, kind, &list)) {
            if (list.rows.isEmpty() || list.rows.size() > kMaxBankRows)
                __builtin_trap();
            (void)FindBankRow(list.rows, QStringLiteral("a|B"), 0);
            (void)BankCsv(list.rows.mid(0, 50));
        }
    }
    return 0;
}
