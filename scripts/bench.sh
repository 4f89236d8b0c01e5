#!/bin/sh
# Builds and runs every benchmark on the shared office data and prints one table:
# benchmark, measured figure, reference figure of the same run, ratio, limit, result.
#   sh scripts/bench.sh [tiny|full|1..1000]      (the office's scale, default full)
# BUILD_DIR (relative to the checkout or absolute) names the build; BENCH_ONLY=REGEX
# picks benchmark programs by name.
# A benchmark is a test labelled "bench" (plk_add_benchmark in CMake); each prints
# "BENCH name measured reference ratio limit" lines, its other output goes to
# <build>/bench/<program>.log. The office database is generated once per scale into
# ~/.cache/plenmark/bench (or $PLENMARK_BENCH_CACHE) and reused.
# Exits 0 when every figure is within its limit, 1 when one is over or a program fails.
set -e
cd "$(dirname "$0")/.."
SCALE="${1:-full}"
BUILD_DIR="${BUILD_DIR:-build}"
case "$SCALE" in
tiny | full) ;;
'' | *[!0-9]*)
    echo "usage: sh scripts/bench.sh [tiny|full|1..1000]" >&2
    exit 2
    ;;
esac
sh scripts/build.sh
. scripts/firebird-env.sh
ROOT="$(pwd)"
# BUILD_DIR may be relative to the checkout or absolute.
case "$BUILD_DIR" in
/*) BIN_DIR="$BUILD_DIR/bin" ;;
*) BIN_DIR="$ROOT/$BUILD_DIR/bin" ;;
esac
LOG_DIR="$BUILD_DIR/bench"
mkdir -p "$LOG_DIR"
RESULTS="$LOG_DIR/results.txt"
: > "$RESULTS"

# BENCH_ONLY=REGEX runs only the benchmark programs whose names match.
NAMES="$(ctest --test-dir "$BUILD_DIR" -N -L '^bench$' ${BENCH_ONLY:+-R "$BENCH_ONLY"} | sed -n 's/^ *Test *#[0-9]*: *//p')"
if [ -z "$NAMES" ]; then
    echo "no benchmark is registered" >&2
    exit 1
fi
FAILED=0
for name in $NAMES; do
    echo "running $name ($SCALE)..." >&2
    if QT_QPA_PLATFORM=offscreen PLENMARK_SOURCE_DIR="$ROOT" PLENMARK_BIN_DIR="$BIN_DIR" \
        "$BUILD_DIR/tests/$name" "$SCALE" > "$LOG_DIR/$name.log" 2>&1 &&
        grep -q '^BENCH ' "$LOG_DIR/$name.log"; then
        grep '^BENCH ' "$LOG_DIR/$name.log" >> "$RESULTS"
    else
        echo "BENCH $name - - - - FAILED" >> "$RESULTS"
        echo "$name failed, see $LOG_DIR/$name.log:" >&2
        tail -n 5 "$LOG_DIR/$name.log" >&2
        FAILED=1
    fi
done

echo "office scale: $SCALE; times in ms, ratio = measured / reference"
awk '
    BEGIN { printf "%-24s %12s %12s %7s %7s  %s\n", "benchmark", "measured", "reference", "ratio", "limit", "result"; over = 0 }
    {
        if ($7 == "FAILED") { verdict = "FAILED"; over = 1 }
        else if ($5 + 0 <= $6 + 0) verdict = "within"
        else { verdict = "OVER"; over = 1 }
        printf "%-24s %12s %12s %7s %7s  %s\n", $2, $3, $4, $5, $6, verdict
    }
    END { exit over }
' "$RESULTS" || FAILED=1
exit $FAILED
