/*
 * Gathers small text, date and folder helpers behind one object, plus the scroll rule for grids.
 * Most methods only forward to global functions of the same name and the object holds no data, so
 * a folder suffix set through one instance is not kept in it.
 */
#include "QBUtilities.h"
#include "DateUtils.h"
#include "platform/DataFolder.h"

TQBUtilities::TQBUtilities() = default;

void TQBUtilities::SetFolderSuffix(const QString& suffix)
{
    SetDataFolderSuffix(suffix);
}

QString TQBUtilities::GetDataFolder() const
{
    // Without the leading "::" the method would call itself.
    return ::GetDataFolder();
}

QStringList TQBUtilities::Split(const QString& text, QChar separator)
{
    // One empty part at the end is dropped: "a;b;" gives "a", "b", while "a;;" still gives "a",
    // "". Empty text gives an empty list.
    QStringList parts = text.split(separator);
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

QString TQBUtilities::Blanks(int n)
{
    return n > 0 ? QString(n, u' ') : QString();
}

int TQBUtilities::TrimmedLength(const QString& text)
{
    return ::TrimmedLength(text);
}

QDateTime TQBUtilities::DateTextToDate(const QString& text)
{
    return ::DateTextToDate(text);
}

bool TQBUtilities::IsValidDateText(const QString& text)
{
    return ::IsValidDateText(text);
}

QString TQBUtilities::BlankDateMask() const
{
    return ::BlankDateMask();
}

QString TQBUtilities::DisplayDateFormat() const
{
    return ::DisplayDateFormat();
}

QString TQBUtilities::BlankTimeMask() const
{
    return ::BlankTimeMask();
}

const QStringList& TQBUtilities::MonthNames()
{
    // Counted from 0: month m stands at m - 1.
    static const QStringList names{
        QStringLiteral("Styczeń"),     QStringLiteral("Luty"),     QStringLiteral("Marzec"),
        QStringLiteral("Kwiecień"),    QStringLiteral("Maj"),      QStringLiteral("Czerwiec"),
        QStringLiteral("Lipiec"),      QStringLiteral("Sierpień"), QStringLiteral("Wrzesień"),
        QStringLiteral("Październik"), QStringLiteral("Listopad"), QStringLiteral("Grudzień")};
    return names;
}

const QStringList& TQBUtilities::DigitAbbreviations()
{
    // The index is the digit itself.
    static const QStringList abbr{QStringLiteral("ZER"), QStringLiteral("JED"), QStringLiteral("DWA"),
                                  QStringLiteral("TRZ"), QStringLiteral("CZT"), QStringLiteral("PIĘ"),
                                  QStringLiteral("SZE"), QStringLiteral("SIE"), QStringLiteral("OSI"),
                                  QStringLiteral("DZI")};
    return abbr;
}

int WheelTopRow(int topRow, int wheelDelta, int fixedRows, int rowCount, int visibleRows)
{
    // A delta of 120 is one row up, -1 here; anything smaller than 120 either way gives 0 and no
    // move.
    const int s = -(wheelDelta / 120); // C++ division truncates toward zero
    // Up: with one fixed row and top row 3, a delta of 240 gives row 1, but 360 would reach the
    // header, so the grid stays at 3 instead of going part of the way.
    if (s < 0 && topRow + s > fixedRows - 1)
        return topRow + s;
    // Down: with 20 rows, 10 visible and top row 9, -120 gives 10, and from 10 nothing moves. The
    // step itself is bounded only by rowCount, so -360 from 9 gives 12.
    if (s > 0 && rowCount - visibleRows > topRow && topRow + s <= rowCount)
        return topRow + s;
    return topRow;
}
