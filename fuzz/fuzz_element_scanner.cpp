// The line rule and the element scanner over any bytes: the first line names a tag,
// the rest is scanned for it, nested as the tools scan fields inside records.
// FUZZ_LIBRARIES: plk_shared
// FUZZ_SEEDS: tests/fixtures/nbp
#include "ElementScanner.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    const qsizetype nl = bytes.indexOf('\n');
    const QByteArray tag = nl < 0 ? QByteArray("pozycja") : bytes.left(std::min<qsizetype>(nl, 40));
    const TLines lines(bytes);
    const QList<QByteArray> list = SplitLines(bytes);
    if (list.size() != lines.size())
        __builtin_trap();
    for (qsizetype k = 0; k < lines.size(); ++k)
        if (lines.at(k) != QByteArrayView(list.at(k)))
            __builtin_trap();
    int i = 0;
    int j = 0;
    while (i < lines.size()) {
        const auto element = ScanElementIn(lines, tag, i);
        const QList<QByteArray> copied = ScanElement(list, tag, j);
        if (i != j || element.size() != copied.size())
            __builtin_trap();
        for (qsizetype k = 0; k < element.size(); ++k)
            if (element.at(k) != QByteArrayView(copied.at(k)))
                __builtin_trap();
        (void)FirstText(element, "kod_waluty");
        ++i;
        ++j;
    }
    (void)DeclaredEncoding(lines);
    return 0;
}
