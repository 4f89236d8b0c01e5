/*
 * Turns a benchmark's argument into an office scale, reduces its repeated timings to one figure
 * and prints that figure against a reference.
 */
#include "BenchReport.h"
#include "BenchOffice.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace Bench
{

int ScaleArgument(int argc, char** argv)
{
    const int scale =
        BenchOffice::ParseScale(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("full"));
    if (scale < 0)
        std::fprintf(stderr, "usage: %s [tiny|full|1..%d]\n", argv[0], BenchOffice::kMaxScale);
    return scale;
}

void UseBuildBinDir()
{
    if (qEnvironmentVariableIsEmpty("PLENMARK_BIN_DIR"))
        qputenv("PLENMARK_BIN_DIR", QFile::encodeName(QCoreApplication::applicationDirPath() + "/../bin"));
}

double MedianMs(QList<qint64> nanoseconds)
{
    if (nanoseconds.isEmpty())
        return 0;
    // The list is a by-value copy, so sorting leaves the caller's order alone. An even count takes
    // the upper middle: of 4 values, index 2, the third smallest.
    std::sort(nanoseconds.begin(), nanoseconds.end());
    return double(nanoseconds[nanoseconds.size() / 2]) / 1e6;
}

double Report(const char* name, double measuredMs, double referenceMs, double limit)
{
    const double ratio = referenceMs > 0 ? measuredMs / referenceMs : 0.0;
    std::printf("BENCH %s %.1f %.1f %.2f %.2f\n", name, measuredMs, referenceMs, ratio, limit);
    std::fflush(stdout);
    return ratio;
}

} // namespace Bench
