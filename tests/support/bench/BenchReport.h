#pragma once
// What every benchmark program shares: its one argument (the scale of the office),
// the median of repeated runs and the result line scripts/bench.sh collects:
//
//   BENCH <name> <measured ms> <reference ms> <ratio> <limit>
//
// The reference is measured in the same run on the same data; the figure is within its
// limit when ratio <= limit. Other lines a program prints are for a reader only.
#include <QList>
#include <QString>

namespace Bench
{

// The scale named by argv[1] ("full" when absent); prints the usage and gives -1 when
// the argument is not a scale.
int ScaleArgument(int argc, char** argv);
// Points PLENMARK_BIN_DIR at the build's bin/ when the caller has not.
void UseBuildBinDir();
double MedianMs(QList<qint64> nanoseconds);
// Prints the result line and returns the ratio (0 when the reference took no time).
double Report(const char* name, double measuredMs, double referenceMs, double limit);

} // namespace Bench
