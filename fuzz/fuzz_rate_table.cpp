// A rate table and a rate index page as the server might send them.
// FUZZ_LIBRARIES: plk_shared plk_waluty
// FUZZ_SEEDS: tests/fixtures/nbp
#include "ElementScanner.h"
#include "FuzzSupport.h"
#include "RateTable.h"
#include "WalutySettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TWalutySettings settings;
    const TLines lines(FuzzBytes(data, size));
    TRateTable table;
    if (ParseRateTableLines(lines, settings, &table) && table.count() > kMaxRatePositions)
        __builtin_trap();
    QString name;
    if (ScanIndexLines(lines, settings, &name) == IndexScan::Found && name.size() > settings.xmlFNameSize)
        __builtin_trap();
    (void)IsPlainFileName(name);
    return 0;
}
