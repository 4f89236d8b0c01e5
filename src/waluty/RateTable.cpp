/*
 * Turns the lines of a rate-table file into a TRateTable and picks that file's name out of the
 * index page. The functions taking a path read it into TLines and pass on to their line versions,
 * so a body still in memory gets the same checks as a stored file. Tags, prefix and sufix come
 * from TWalutySettings, which must be read beforehand.
 */
#include "RateTable.h"
#include "ElementScanner.h"
#include "WalutySettings.h"

bool ParseRateTableFile(const QString& path, const TWalutySettings& tags, TRateTable* table)
{
    // Needed here too: an unreadable file returns before ParseRateTableLines could empty the list.
    table->positions.clear();
    TLines lines;
    if (!lines.read(path))
        return false;
    return ParseRateTableLines(lines, tags, table);
}

bool ParseRateTableLines(const TLines& lines, const TWalutySettings& tags, TRateTable* table)
{
    table->positions.clear();
    const QByteArray enc = DeclaredEncoding(lines);
    auto text = [&enc](const QByteArray& v) { return DecodeValue(v, enc); };

    // Filled apart and copied out only at the end, so a refusal midway leaves no half-read table.
    TRateTable t;
    t.numer_tabeli = text(FirstText(lines, tags.numer_tabeliTAG.toUtf8()));
    t.data_notowania = text(FirstText(lines, tags.data_notowaniaTAG.toUtf8()));
    t.data_publikacji = text(FirstText(lines, tags.data_publikacjiTAG.toUtf8()));
    bool numberFound = false;
    {
        int i = 0;
        numberFound = !ScanElementIn(lines, tags.numer_tabeliTAG.toUtf8(), i).isEmpty();
    }

    const QByteArray pozycja = tags.pozycjaTAG.toUtf8();
    int i = 0;
    while (i < lines.size()) {
        const auto element = ScanElementIn(lines, pozycja, i);
        // Checked before appending: 1000 positions pass, the 1001st refuses the whole file.
        if (!element.isEmpty()) {
            // no bank publishes such a table: a file that claims one is not taken
            if (t.positions.size() >= kMaxRatePositions)
                return false;
            TRatePosition p;
            p.nazwa_waluty = text(FirstText(element, tags.nazwa_walutyTAG.toUtf8()));
            p.przelicznik = text(FirstText(element, tags.przelicznikTAG.toUtf8()));
            p.kod_waluty = text(FirstText(element, tags.kod_walutyTAG.toUtf8()));
            p.kurs_kupna = text(FirstText(element, tags.kurs_kupnaTAG.toUtf8()));
            p.kurs_sprzedazy = text(FirstText(element, tags.kurs_sprzedazyTAG.toUtf8()));
            // a table with garbage for numbers is no table to show or reckon with
            if (!IsRateNumber(p.przelicznik) || !IsRateNumber(p.kurs_kupna) ||
                !IsRateNumber(p.kurs_sprzedazy))
                return false;
            t.positions.append(p);
        }
        ++i;
    }
    // Either one is enough: a numbered table without positions is accepted with count 0.
    if (!numberFound && t.positions.isEmpty())
        return false;
    *table = t;
    return true;
}

bool IsRateNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    qsizetype digits = 0;
    bool mark = false;
    bool digitAfterMark = false;
    for (const QChar c : t) {
        if (c >= u'0' && c <= u'9') {
            ++digits;
            // True only for a digit after the mark: "2,8780" passes, "2," ends with false and is
            // refused. ",5" already fails at its comma, as no digit precedes it.
            digitAfterMark = mark;
        } else if ((c == u',' || c == u'.') && !mark && digits > 0) {
            mark = true;
        } else {
            return false;
        }
    }
    return !mark || digitAfterMark;
}

IndexScan ScanIndexPage(const QString& path, const TWalutySettings& s, QString* name)
{
    TLines lines;
    if (!lines.read(path))
        return IndexScan::Unreadable;
    return ScanIndexLines(lines, s, name);
}

IndexScan ScanIndexLines(const TLines& lines, const TWalutySettings& s, QString* name)
{
    const QByteArray prefix = s.prefix.toUtf8();
    const QByteArray sufix = s.sufix.toUtf8();
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QByteArrayView line = lines.at(k);
        // The name's length is counted in bytes and cut to what the line still holds: with p 10, a
        // 5-byte prefix and a 20-byte line, a size of 11 yields 5 bytes.
        const qsizetype p = line.indexOf(prefix);
        if (p < 0 || !line.contains(sufix))
            continue;
        *name = QString::fromUtf8(
            line.sliced(p + prefix.size())
                .first(std::min<qsizetype>(qMax(0, s.xmlFNameSize), line.size() - p - prefix.size())));
        return IndexScan::Found;
    }
    return IndexScan::NoLine;
}

// An empty name passes, so callers that need a file test isEmpty() themselves.
bool IsPlainFileName(const QString& name)
{
    return name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(QChar(0));
}
