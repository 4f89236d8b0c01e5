/*
 * Returns the system's local time, or a fixed moment while a valid one is set, and derives the
 * date and time codes from that.
 */
#include "Clock.h"

namespace
{
QDateTime g_fixed;
}

namespace Clock
{
QDateTime now()
{
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}
void setFixed(const QDateTime& when)
{
    g_fixed = when;
}
void reset()
{
    g_fixed = QDateTime();
}
int todayCode()
{
    return now().date().toString(QStringLiteral("yyyyMMdd")).toInt();
}
int nowTimeCode()
{
    return now().time().toString(QStringLiteral("hhmm")).toInt();
}
TStamp stampNow()
{
    // One reading feeds both codes: 15 March 2024, 09:05 gives 20240315 and 905.
    const QDateTime t = now();
    return {t.date().year() * 10000 + t.date().month() * 100 + t.date().day(),
            t.time().hour() * 100 + t.time().minute()};
}
} // namespace Clock
