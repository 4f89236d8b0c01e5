#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

// The utility object every program creates once.
class TQBUtilities
{
public:
    TQBUtilities();

    void SetFolderSuffix(const QString& suffix);
    QString GetDataFolder() const;
    static QStringList Split(const QString& text, QChar separator);
    static QString Blanks(int n);
    static int TrimmedLength(const QString& text);
    static QDateTime DateTextToDate(const QString& text);
    static bool IsValidDateText(const QString& text);

    QString BlankDateMask() const;
    QString DisplayDateFormat() const;
    QString BlankTimeMask() const;
    static const QStringList& MonthNames();
    static const QStringList& DigitAbbreviations();
};

// The add-ons' grid wheel rule, in grid rows (row 0 is the header): returns the new
// top row for a wheel delta, or topRow when the grid does not move. The current row
// and the selection are not its business.
int WheelTopRow(int topRow, int wheelDelta, int fixedRows, int rowCount, int visibleRows);
