#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

struct TWalutySettings;
class TLines;

// One currency of a rate table. Values are the texts between the tags, decoded
// by the file's declared encoding but otherwise untouched (not trimmed, numbers
// kept as text with their decimal comma).
struct TRatePosition {
    QString nazwa_waluty;
    QString przelicznik;
    QString kod_waluty;
    QString kurs_kupna;
    QString kurs_sprzedazy;
};

struct TRateTable {
    QString numer_tabeli;
    QString data_notowania;
    QString data_publikacji;
    // All positions of the file, in file order (position k is positions[k-1]).
    QList<TRatePosition> positions;
    int count() const { return int(positions.size()); }
};

// The most positions a rate table may hold: room well beyond the NBP's few dozen,
// yet a bound for a file that claims endless positions.
constexpr int kMaxRatePositions = 1000;

// Reads a rate table by the line rule and the element scanner. On failure the
// positions are emptied and the number and dates keep their previous values.
// Fails when the file cannot be read, when it holds neither a table number
// nor a single position (an error page or random bytes is no rate table), and
// when it holds more than kMaxRatePositions positions, and when a position's
// multiplier or rate is there but is no decimal number (IsRateNumber).
bool ParseRateTableFile(const QString& path, const TWalutySettings& tags, TRateTable* table);
// The same over lines already read.
bool ParseRateTableLines(const TLines& lines, const TWalutySettings& tags, TRateTable* table);

// A multiplier or rate as a table writes it: digits, at most one decimal comma (or
// point) followed by digits, blanks around allowed. A garbled one ("□>2,8780")
// would show in the grid and feed the converter. An empty text (the element is
// missing, or split over two lines) passes: the converter shows "Er" for it.
bool IsRateNumber(const QString& text);

// Finds the rate-table file name in the stored index page: the first line that
// holds `prefix` and also `sufix` gives the xmlFNameSize characters after prefix.
enum class IndexScan { Found, NoLine, Unreadable };
IndexScan ScanIndexPage(const QString& path, const TWalutySettings& s, QString* name);
IndexScan ScanIndexLines(const TLines& lines, const TWalutySettings& s, QString* name); // never Unreadable

// A name taken from a downloaded page or the archive may name nothing outside
// download/: no folder parts, not "." or "..". (An empty name names the folder
// itself, which can be neither read nor written as a file.)
bool IsPlainFileName(const QString& name);
