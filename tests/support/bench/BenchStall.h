#pragma once
// The event loop's longest stall while an operation runs as the window runs it (under
// a TLongOperation on the window's thread), over every measured run, printed as
//   BENCH <name> <stall ms> 200 <ratio> 1.0
// The runs are timed under it too, so the wall time includes the window's answers.
// Needs a QApplication (the operation's progress window opens after 200 ms).
#include "BenchReport.h"
#include "StallWatchdog.h"
#include "ui/LongOperationWindow.h"

#include <algorithm>

namespace Bench
{
constexpr double kStallLimitMs = 200;

class StallMeter
{
public:
    template <class F> void run(F&& operation)
    {
        m_dog.start();
        {
            TLongOperation op(nullptr, QStringLiteral("Bench"), false);
            operation();
        }
        m_dog.stop();
        m_max = std::max(m_max, m_dog.maxStallMs());
    }
    qint64 maxStallMs() const { return m_max; }
    double report(const char* name) const { return Report(name, double(m_max), kStallLimitMs, 1.0); }

private:
    StallWatchdog m_dog;
    qint64 m_max = 0;
};
} // namespace Bench
