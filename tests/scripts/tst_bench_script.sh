#!/bin/sh
# The benchmark command accepts a build folder given by an absolute path as well as
# one relative to the checkout: one small benchmark at the tiny scale, both ways.
#   sh tst_bench_script.sh SOURCE_DIR BUILD_DIR
set -eu
SRC="$(cd "$1" && pwd)"
BUILD="$(cd "$2" && pwd)"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
run_bench() {
    out="$(cd "$SRC" && BUILD_DIR="$1" BENCH_ONLY='^bench_db_list$' sh scripts/bench.sh tiny 2>&1)" ||
        fail "bench.sh with BUILD_DIR=$1 failed: $out"
    printf '%s\n' "$out" | grep -q 'within' || fail "no figure within its limit for BUILD_DIR=$1: $out"
    printf '%s\n' "$out" | grep -q 'creation script missing\|No such file' && fail "a file was not found for BUILD_DIR=$1: $out"
    return 0
}
run_bench "$BUILD"
case "$BUILD" in
"$SRC"/*) run_bench "${BUILD#"$SRC"/}" ;;
esac
echo "PASS"
