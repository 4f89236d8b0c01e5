#include "RateTable.h"
#include "ElementScanner.h"
#include "WalutySettings.h"

namespace
{
QByteArray firstText(const QList<QByteArray>& lines, const QString& tag)
{
    int i = 0;
    const QList<QByteArray> r = ScanElement(lines, tag.toUtf8(), i);
    return r.isEmpty() ? QByteArray() : r.first();
}
} // namespace

bool ParseRateTableFile(const QString& path, const TWalutySettings& tags, TRateTable* table)
{
    table->positions.clear();
    QList<QByteArray> lines;
    if (!ReadLines(path, &lines))
        return false;
    const QByteArray enc = DeclaredEncoding(lines);
    auto text = [&enc](const QByteArray& v) { return DecodeValue(v, enc); };

    TRateTable t;
    t.numer_tabeli = text(firstText(lines, tags.numer_tabeliTAG));
    t.data_notowania = text(firstText(lines, tags.data_notowaniaTAG));
    t.data_publikacji = text(firstText(lines, tags.data_publikacjiTAG));
    bool numberFound = false;
    {
        int i = 0;
        numberFound = !ScanElement(lines, tags.numer_tabeliTAG.toUtf8(), i).isEmpty();
    }

    const QByteArray pozycja = tags.pozycjaTAG.toUtf8();
    int i = 0;
    while (i < lines.size()) {
        const QList<QByteArray> element = ScanElement(lines, pozycja, i);
        if (!element.isEmpty()) {
            TRatePosition p;
            p.nazwa_waluty = text(firstText(element, tags.nazwa_walutyTAG));
            p.przelicznik = text(firstText(element, tags.przelicznikTAG));
            p.kod_waluty = text(firstText(element, tags.kod_walutyTAG));
            p.kurs_kupna = text(firstText(element, tags.kurs_kupnaTAG));
            p.kurs_sprzedazy = text(firstText(element, tags.kurs_sprzedazyTAG));
            t.positions.append(p);
        }
        ++i;
    }
    if (!numberFound && t.positions.isEmpty())
        return false;
    *table = t;
    return true;
}

IndexScan ScanIndexPage(const QString& path, const TWalutySettings& s, QString* name)
{
    QList<QByteArray> lines;
    if (!ReadLines(path, &lines))
        return IndexScan::Unreadable;
    const QByteArray prefix = s.prefix.toUtf8();
    const QByteArray sufix = s.sufix.toUtf8();
    for (const QByteArray& line : lines) {
        const qsizetype p = line.indexOf(prefix);
        if (p < 0 || !line.contains(sufix))
            continue;
        *name = QString::fromUtf8(line.mid(p + prefix.size(), qMax(0, s.xmlFNameSize)));
        return IndexScan::Found;
    }
    return IndexScan::NoLine;
}

bool IsPlainFileName(const QString& name)
{
    return name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(QChar(0));
}
