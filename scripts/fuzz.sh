#!/bin/sh
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each for SECONDS (default 60):
#   sh scripts/fuzz.sh [SECONDS] [TARGET...]
# Every fuzz/fuzz_*.cpp is a target (fuzz/CMakeLists.txt says how to add one).
# Seeds: fuzz/seeds/<target>/ and the folders its FUZZ_SEEDS line names; the inputs
# of crashes found and mended before, fuzz/regressions/<target>/, run first. The
# corpus grows in build-fuzz/corpus/<target>/; a crash leaves its input in
# build-fuzz/crashes/. Prints one line a target: executions, seconds, crashes.
# FUZZ_PARALLEL=N runs N targets at once.
# Exits 1 when a target crashed.
set -e
cd "$(dirname "$0")/.."
SECS="${1:-60}"
[ $# -gt 0 ] && shift
case "$SECS" in
'' | *[!0-9]*)
    echo "usage: sh scripts/fuzz.sh [SECONDS] [TARGET...]" >&2
    exit 2
    ;;
esac
ROOT="$(pwd)"
BUILD_DIR="${FUZZ_BUILD_DIR:-build-fuzz}"
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=true
ALL="$(for f in fuzz/fuzz_*.cpp; do basename "$f" .cpp; done)"
TARGETS="${*:-$ALL}"
for t in $TARGETS; do
    [ -f "fuzz/$t.cpp" ] || {
        echo "no fuzz target $t (fuzz/$t.cpp); there are: $(echo $ALL)" >&2
        exit 2
    }
done
# The folders the targets' libraries live in, in the order their CMakeLists.txt need
# one another (people and comm build on core, db, rights and reports).
ONLY="shared;core;db;rights;people;reports;comm;waluty;tarsilo;dorvask"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DPLENMARK_FUZZ=ON -DPLENMARK_TESTS=OFF -DPLENMARK_ONLY="$ONLY" >/dev/null
elif ! grep -qx "PLENMARK_ONLY:[A-Z]*=$ONLY" "$BUILD_DIR/CMakeCache.txt"; then
    cmake -S . -B "$BUILD_DIR" -DPLENMARK_ONLY="$ONLY" >/dev/null
fi
JOBS="${JOBS:-$(nproc)}"
cmake --build "$BUILD_DIR" --target fuzzers -j "$JOBS"

seeds_of() {
    [ -d "$ROOT/fuzz/seeds/$1" ] && echo "$ROOT/fuzz/seeds/$1"
    for d in $(sed -n 's|^// FUZZ_SEEDS:||p' "fuzz/$1.cpp"); do
        echo "$ROOT/$d"
    done
    return 0
}

mkdir -p "$BUILD_DIR/crashes" "$BUILD_DIR/logs"
FAILED=0
SUMMARY=""
# run_target NAME: its regressions, then SECS of fuzzing; one summary line in
# logs/NAME.summary, "failed" in logs/NAME.failed when it crashed.
run_target() {
    t=$1
    bin="$BUILD_DIR/fuzz/$t"
    log="$BUILD_DIR/logs/$t.log"
    : >"$log"
    rm -f "$BUILD_DIR/logs/$t.failed"
    # every mended crash stays mended
    if [ -d "fuzz/regressions/$t" ] && [ -n "$(ls -A "fuzz/regressions/$t")" ]; then
        if ! "$bin" "fuzz/regressions/$t"/* >>"$log" 2>&1; then
            echo "$t: a regression input crashes again (see $log)" >&2
            : >"$BUILD_DIR/logs/$t.failed"
        fi
    fi
    corpus="$BUILD_DIR/corpus/$t"
    mkdir -p "$corpus"
    before="$(ls "$BUILD_DIR/crashes" | grep -c "^$t-" || true)"
    # shellcheck disable=SC2046
    "$bin" -max_total_time="$SECS" -max_len=65536 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$BUILD_DIR/crashes/$t-" "$corpus" $(seeds_of "$t") >>"$log" 2>&1 || true
    after="$(ls "$BUILD_DIR/crashes" | grep -c "^$t-" || true)"
    crashes=$((after - before))
    execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    [ "$crashes" -gt 0 ] && : >"$BUILD_DIR/logs/$t.failed"
    printf '%-22s %12s %8s %8s\n' "$t" "${execs:-?}" "$SECS" "$crashes" >"$BUILD_DIR/logs/$t.summary"
}

# FUZZ_PARALLEL=N runs N targets at a time (long runs on a machine with cores to spare).
PARALLEL="${FUZZ_PARALLEL:-1}"
case "$PARALLEL" in '' | *[!0-9]* | 0) PARALLEL=1 ;; esac
running=0
for t in $TARGETS; do
    run_target "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$PARALLEL" ]; then
        wait
        running=0
    fi
done
wait
for t in $TARGETS; do
    SUMMARY="$SUMMARY$(cat "$BUILD_DIR/logs/$t.summary")
"
    [ -f "$BUILD_DIR/logs/$t.failed" ] && FAILED=1
done
printf '%-22s %12s %8s %8s\n' target executions seconds crashes
printf '%s' "$SUMMARY"
[ $FAILED -eq 0 ] || echo "crash inputs: $BUILD_DIR/crashes/, logs: $BUILD_DIR/logs/" >&2
exit $FAILED
