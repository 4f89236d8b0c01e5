#pragma once
#include <QDateTime>
#include <QString>

// Date codes (yyyymmdd, 0 = no date) and time codes (hh*100+nn) and their texts.

// The workstation's date separator, taken from the system locale's short date format.
QChar DateSeparator();
void SetDateSeparator(QChar sep); // tests and the options of the locale
// "  -  -    " with the separator
QString BlankDateMask();
// "dd-mm-YYYY" with the separator
QString DisplayDateFormat();
inline QString BlankTimeMask()
{
    return QStringLiteral("  :  ");
}

QString DateCodeToText(int code, bool emptyWhenZero = true);
int TextToDateCode(const QString& text, bool zeroWhenInvalid = true);
bool IsValidDateText(const QString& text);
// What a date field stores: the code of a text that passes IsValidDateText and names a
// real calendar day (31-02 does not); 0 for the empty text and for anything else.
int CalendarDateTextToCode(const QString& text);
// The code itself when it is 0 or a real calendar day, otherwise 0: what reaches a
// date column never is a code the conversions back cannot read.
int CalendarDateCodeOrZero(int code);
QDateTime DateTextToDate(const QString& text);
QString DateToText(const QDate& date);
int AddDays(int dateCode, int days);
QString TimeCodeToText(int code, bool emptyWhenZero = true);
QString TimeCodeToText(); // the current time
int TextToTimeCode(const QString& text, bool zeroWhenInvalid = true);
bool IsValidTimeText(const QString& text);
QDateTime DateTextTimeTextToDateTime(const QString& dateText, const QString& timeText);
int MinutesBetween(const QDateTime& later, const QDateTime& earlier);
QString MinutesToText(int minutes);
QString ReplaceChar(const QString& text, QChar oldChar, QChar newChar);
QString ReplaceFirst(const QString& text, const QString& what, const QString& with);
int TrimmedLength(const QString& text);

// Helpers shared by the conversions
QDate DateCodeToDate(int code); // invalid QDate when the code is no real date
int DateToDateCode(const QDate& date);
