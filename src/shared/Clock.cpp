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
} // namespace Clock
