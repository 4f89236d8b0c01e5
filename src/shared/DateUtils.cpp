/*
 * Converts dates between a ten-character text with the day first, an integer such as 20240315 and
 * Qt's QDate, and times between "09:05" and 905. Texts are read by position, so the character at a
 * separator's place is not looked at. Checking has two strengths: digits and ranges on the text,
 * then QDate's validity for a real calendar day. The separator is the only state, found on first
 * use and kept until SetDateSeparator replaces it.
 */
#include "DateUtils.h"
#include "Clock.h"

#include <QLocale>
#include <cmath>

namespace
{
QChar g_separator;
bool g_separatorSet = false;

// Only ASCII digits pass, and an empty view fails. Checking this first matters because toInt()
// would also take a sign or surrounding blanks.
bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QChar localeSeparator()
{
    // Only a real date separator counts: the C locale's "d MMM yyyy" has none.
    const QString fmt = QLocale::system().dateFormat(QLocale::ShortFormat);
    for (QChar c : fmt)
        if (c == u'.' || c == u'-' || c == u'/')
            return c;
    return u'-';
}
} // namespace

QChar DateSeparator()
{
    // The flag decides, not the character, so whatever SetDateSeparator was given stays, even a
    // null QChar.
    if (!g_separatorSet) {
        g_separator = localeSeparator();
        g_separatorSet = true;
    }
    return g_separator;
}

void SetDateSeparator(QChar sep)
{
    g_separator = sep;
    g_separatorSet = true;
}

// Ten characters like a filled-in date, but without digits: IsValidDateText refuses it and
// TextToDateCode treats it as invalid.
QString BlankDateMask()
{
    const QString s(DateSeparator());
    return (QStringLiteral("  ") + s + QStringLiteral("  ") + s + QStringLiteral("    ")).left(10);
}

QString DisplayDateFormat()
{
    const QString s(DateSeparator());
    return (QStringLiteral("dd") + s + QStringLiteral("mm") + s + QStringLiteral("YYYY")).left(10);
}

QDate DateCodeToDate(int code)
{
    // Eight digits are required, so years run from 1000 to 9999. 20240315 splits into 2024, 202403
    // % 100 = 3 and 15; QDate itself turns an impossible month or day into an invalid date.
    if (code < 10000000 || code > 99999999)
        return {};
    return QDate(code / 10000, (code / 100) % 100, code % 100);
}

int DateToDateCode(const QDate& date)
{
    if (!date.isValid())
        return 0;
    return date.year() * 10000 + date.month() * 100 + date.day();
}

QString DateCodeToText(int code, bool emptyWhenZero)
{
    const QString digits = QString::number(code);
    if (digits.size() != 8) {
        if (emptyWhenZero)
            return QString();
        // The call back into this function ends there, because DateToText leaves emptyWhenZero at
        // true.
        return DateToText(Clock::now().date());
    }
    // built in place: reports format a date for every row
    const QChar s = DateSeparator();
    const QChar* d = digits.constData();
    // For "20240315" the day is d[6..7], the month d[4..5] and the year d[0..3], giving 15, 03,
    // 2024. The calendar is not consulted: 20240231 is written as day 31 of month 02.
    const QChar text[10] = {d[6], d[7], s, d[4], d[5], s, d[0], d[1], d[2], d[3]};
    return QString(text, 10);
}

int TextToDateCode(const QString& text, bool zeroWhenInvalid)
{
    if (text.size() == 10) {
        // "15-03-2024" becomes "2024" + "03" + "15". Only digits are checked here, so "99-99-2024"
        // yields 20249999; CalendarDateTextToCode is the stricter way.
        const QString digits = text.mid(6, 4) + text.mid(3, 2) + text.left(2);
        if (allDigits(digits))
            return digits.toInt();
    }
    return zeroWhenInvalid ? 0 : Clock::todayCode();
}

bool IsValidDateText(const QString& text)
{
    if (text.size() != 10)
        return false;
    const QStringView v(text);
    if (!allDigits(v.mid(6, 4)) || !allDigits(v.mid(3, 2)) || !allDigits(v.left(2)))
        return false;
    const int year = v.mid(6, 4).toInt();
    const int month = v.mid(3, 2).toInt();
    const int day = v.left(2).toInt();
    // The lower limit on the year keeps the code at eight digits. Day 31 passes for every month.
    return year >= 1000 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

int CalendarDateTextToCode(const QString& text)
{
    if (!IsValidDateText(text))
        return 0;
    // "31-02-2024" passes the text check and becomes 20240231, which QDate rejects, so the result
    // is 0.
    return CalendarDateCodeOrZero(TextToDateCode(text));
}

int CalendarDateCodeOrZero(int code)
{
    return DateCodeToDate(code).isValid() ? code : 0;
}

QDateTime DateTextToDate(const QString& text)
{
    if (IsValidDateText(text)) {
        const QDate d(text.mid(6, 4).toInt(), text.mid(3, 2).toInt(), text.left(2).toInt());
        // 31.02 passes the text check but is no calendar date: fall back like any invalid text.
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    // The result carries the current time of day, not midnight, and does not tell the caller that
    // the text was refused.
    return Clock::now();
}

QString DateToText(const QDate& date)
{
    return DateCodeToText(DateToDateCode(date));
}

int AddDays(int dateCode, int days)
{
    const QDate d = DateCodeToDate(dateCode);
    if (!d.isValid())
        return dateCode; // "no date" stays no date
    // Going through QDate carries over month ends: 20240228 plus 2 days is 20240301. Negative days
    // go back.
    return DateToDateCode(d.addDays(days));
}

QString TimeCodeToText(int code, bool emptyWhenZero)
{
    // Midnight also has code 0, so it shows as blank unless emptyWhenZero is false.
    if (code == 0 && emptyWhenZero)
        return BlankTimeMask();
    // Padding restores lost leading zeros: 905 becomes "0905" and then "09:05".
    const QString digits = QString::number(code).rightJustified(4, u'0');
    return digits.left(2) + u':' + digits.mid(2, 2);
}

QString TimeCodeToText()
{
    return TimeCodeToText(Clock::nowTimeCode(), false);
}

bool IsValidTimeText(const QString& text)
{
    if (text.size() != 5)
        return false;
    const QStringView v(text);
    if (!allDigits(v.left(2)) || !allDigits(v.mid(3, 2)))
        return false;
    const int h = v.left(2).toInt();
    const int m = v.mid(3, 2).toInt();
    return h >= 0 && h <= 23 && m >= 0 && m <= 59;
}

int TextToTimeCode(const QString& text, bool zeroWhenInvalid)
{
    if (IsValidTimeText(text))
        return text.left(2).toInt() * 100 + text.mid(3, 2).toInt();
    // 0 is also the code of "00:00"; a caller that must tell them apart asks IsValidTimeText
    // first.
    return zeroWhenInvalid ? 0 : Clock::nowTimeCode();
}

QDateTime DateTextTimeTextToDateTime(const QString& dateText, const QString& timeText)
{
    // Unlike DateTextToDate there is no fallback to now: one bad part makes the whole result
    // invalid, which MinutesBetween counts as 0.
    if (!IsValidDateText(dateText) || !IsValidTimeText(timeText))
        return {};
    const QDate d(dateText.mid(6, 4).toInt(), dateText.mid(3, 2).toInt(), dateText.left(2).toInt());
    if (!d.isValid())
        return {};
    return QDateTime(d, QTime(timeText.left(2).toInt(), timeText.mid(3, 2).toInt()));
}

int MinutesBetween(const QDateTime& later, const QDateTime& earlier)
{
    if (!later.isValid() || !earlier.isValid())
        return 0;
    // Wall-clock difference (days x 1440 + minutes of the day): a night across a
    // daylight-saving change counts as long as any other night.
    const qint64 days = earlier.date().daysTo(later.date());
    // From 22:00 to 06:00 the next day: 86400000 + (21600000 - 79200000) = 28800000 ms, or 480
    // minutes. The result is negative when `later` comes first.
    const qint64 ms =
        days * 86400000LL + (later.time().msecsSinceStartOfDay() - earlier.time().msecsSinceStartOfDay());
    return int(std::nearbyint(double(ms) / 60000.0)); // half-way to the even neighbour
}

QString MinutesToText(int minutes)
{
    // The sign is taken off first because % keeps it: -65 gives "-1h 05m".
    if (minutes < 0)
        return QStringLiteral("-") + MinutesToText(-minutes);
    const int m = minutes % 60;
    return QString::number(minutes / 60) + QStringLiteral("h ") + (m < 10 ? QStringLiteral("0") : QString()) +
           QString::number(m) + QStringLiteral("m");
}

QString ReplaceChar(const QString& text, QChar oldChar, QChar newChar)
{
    QString r = text;
    r.replace(oldChar, newChar);
    return r;
}

QString ReplaceFirst(const QString& text, const QString& what, const QString& with)
{
    // An empty pattern is found at position 0, which would put `with` in front of the text.
    if (what.isEmpty())
        return text;
    const qsizetype p = text.indexOf(what);
    if (p < 0)
        return text;
    QString r = text;
    r.replace(p, what.size(), with);
    return r;
}

int TrimmedLength(const QString& text)
{
    // blanks only, as the original trims control characters and spaces
    qsizetype b = 0, e = text.size();
    // The b < e test stops at the end of an all-blank text, whose length is then 0.
    while (b < e && text.at(b) <= u' ')
        ++b;
    while (e > b && text.at(e - 1) <= u' ')
        --e;
    return int(e - b);
}
