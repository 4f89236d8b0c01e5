#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

// The utility object every program creates once.
class TQBUtilities {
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
