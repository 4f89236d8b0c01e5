#!/bin/sh
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each for SECONDS (default 60):
#   sh scripts/fuzz.sh [SECONDS] [TARGET...]
# Seeds: fuzz/seeds/<target>/ and the sample files under tests/fixtures/; the inputs
# of crashes found and mended before, fuzz/regressions/<target>/, run first. The
# corpus grows in build-fuzz/corpus/<target>/; a crash leaves its input in
# build-fuzz/crashes/. Prints one line a target: executions, seconds, crashes.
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
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DPLENMARK_FUZZ=ON -DPLENMARK_TESTS=OFF -DPLENMARK_ONLY="shared;waluty;tarsilo;dorvask" >/dev/null
fi
cmake --build "$BUILD_DIR" --target fuzzers -j "$(nproc)"

TARGETS="${*:-fuzz_element_scanner fuzz_rate_table fuzz_bank_list fuzz_ini fuzz_config_dat fuzz_machine_store fuzz_archive fuzz_backup_log}"
seeds_of() {
    case "$1" in
    fuzz_element_scanner | fuzz_rate_table) echo "$ROOT/tests/fixtures/nbp" ;;
    fuzz_bank_list) echo "$ROOT/tests/fixtures/banki" ;;
    esac
    [ -d "$ROOT/fuzz/seeds/$1" ] && echo "$ROOT/fuzz/seeds/$1"
    return 0
}

mkdir -p "$BUILD_DIR/crashes" "$BUILD_DIR/logs"
FAILED=0
SUMMARY=""
for t in $TARGETS; do
    bin="$BUILD_DIR/fuzz/$t"
    log="$BUILD_DIR/logs/$t.log"
    : >"$log"
    # every mended crash stays mended
    if [ -d "fuzz/regressions/$t" ] && [ -n "$(ls -A "fuzz/regressions/$t")" ]; then
        if ! "$bin" "fuzz/regressions/$t"/* >>"$log" 2>&1; then
            echo "$t: a regression input crashes again (see $log)" >&2
            FAILED=1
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
    [ "$crashes" -gt 0 ] && FAILED=1
    SUMMARY="$SUMMARY$(printf '%-22s %12s %8s %8s' "$t" "${execs:-?}" "$SECS" "$crashes")
"
done
printf '%-22s %12s %8s %8s\n' target executions seconds crashes
printf '%s' "$SUMMARY"
[ $FAILED -eq 0 ] || echo "crash inputs: $BUILD_DIR/crashes/, logs: $BUILD_DIR/logs/" >&2
exit $FAILED
