#!/bin/sh
# Configures and builds everything into build/ (Ninja, ccache when present).
# CMAKE_ARGS (e.g. -DPLENMARK_WERROR=ON) reach the configuration; a build folder whose
# cache holds another value of one of them is configured again.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
# ccache keys on paths relative to the checkout, so a fresh clone elsewhere reuses the cache.
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=true

# Succeeds when every -DNAME[:TYPE]=VALUE of CMAKE_ARGS has that value in the cache.
cache_matches() {
    for arg in $CMAKE_ARGS; do
        case "$arg" in
        -D*=*) ;;
        *) continue ;;
        esac
        def="${arg#-D}"
        name="${def%%=*}"
        name="${name%%:*}"
        value="${def#*=}"
        cached="$(sed -n "s/^$name:[A-Za-z]*=//p" "$BUILD_DIR/CMakeCache.txt" | head -n 1)"
        [ "$cached" = "$value" ] || return 1
    done
    return 0
}

if [ ! -f "$BUILD_DIR/build.ninja" ] || [ ! -f "$BUILD_DIR/CMakeCache.txt" ] || ! cache_matches; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" $CMAKE_ARGS
fi
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}"
