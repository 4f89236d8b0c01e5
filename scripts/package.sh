#!/bin/sh
# Builds the programs and makes the Debian package build/package/plenmark_VERSION_ARCH.deb
# (install it with: sudo apt install ./build/package/plenmark_*.deb).
#   sh scripts/package.sh
# PLENMARK_BUILD_TOOL: a command that builds the named targets in place of
# "cmake --build" (a shared machine's serialized build, for instance).
set -e
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=true
TARGETS="plenmark waluty tarsilo dorvask plk_encipher plk_data_scripts plk_docs"
if [ -n "${PLENMARK_BUILD_TOOL:-}" ]; then
    $PLENMARK_BUILD_TOOL $TARGETS
else
    if [ ! -f "$BUILD_DIR/build.ninja" ]; then
        cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" $CMAKE_ARGS
    fi
    set --
    for t in $TARGETS; do set -- "$@" --target "$t"; done
    cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}" "$@"
fi
rm -f "$BUILD_DIR"/package/plenmark_*.deb
cd "$BUILD_DIR"
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }
ls "$(pwd)"/package/plenmark_*.deb
