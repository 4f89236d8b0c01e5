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
// Date code and time code of one reading of the clock: two separate readings can
// straddle midnight and give yesterday's date with 00:00.
struct TStamp {
    int dateCode = 0;
    int timeCode = 0;
};
TStamp stampNow();
} // namespace Clock
