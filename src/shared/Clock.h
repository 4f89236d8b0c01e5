#pragma once
#include <QDateTime>

// Every "today" and "now" of the logic goes through here so tests can fix the clock.
namespace Clock
{
QDateTime now();
void setFixed(const QDateTime& when); // tests only
void reset();
// yyyymmdd of the local date
int todayCode();
// hh*100+nn of the local time
int nowTimeCode();
} // namespace Clock
