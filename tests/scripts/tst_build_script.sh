#!/bin/sh
# The build command configures a build folder again when CMAKE_ARGS give a cache
# variable another value than the folder holds (a folder configured without
# -DPLENMARK_WERROR=ON gets it), and not otherwise. Runs the command on a small
# project of its own with the real cmake and ninja.
#   sh tst_build_script.sh SOURCE_DIR
set -eu
SRC="$(cd "$1" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
mkdir "$WORK/scripts"
cp "$SRC/scripts/build.sh" "$WORK/scripts/build.sh"
cat >"$WORK/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(probe NONE)
option(PLENMARK_WERROR "" OFF)
# one line per configuration, with the value it saw
file(APPEND ${CMAKE_BINARY_DIR}/configured "${PLENMARK_WERROR}\n")
add_custom_target(probe ALL COMMAND ${CMAKE_COMMAND} -E true)
CMAKE
build() {
    (cd "$WORK" && JOBS=1 CMAKE_ARGS="$1" sh scripts/build.sh >"$WORK/log" 2>&1) || fail "build.sh with '$1': $(cat "$WORK/log")"
}
expect() {
    got="$(tr '\n' ' ' <"$WORK/build/configured")"
    [ "$got" = "$1" ] || fail "after $2: configured '$got', expected '$1'"
}
build ""
expect "OFF " "the first build"
build ""
expect "OFF " "a second build without arguments"
build "-DPLENMARK_WERROR=ON"
expect "OFF ON " "asking for warnings as errors"
build "-DPLENMARK_WERROR=ON"
expect "OFF ON " "asking for them again"
build ""
expect "OFF ON " "a build without arguments"
build "-DPLENMARK_WERROR:BOOL=OFF -DCMAKE_BUILD_TYPE=Release"
expect "OFF ON OFF " "a typed value and a second variable"
build "-DCMAKE_BUILD_TYPE=Release -DPLENMARK_WERROR=OFF"
expect "OFF ON OFF " "the same values again"
echo "PASS"
