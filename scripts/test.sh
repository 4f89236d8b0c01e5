#!/bin/sh
# Installs what is missing, builds, starts the test services and runs every test,
# then each fuzz target briefly.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh --test
# Warnings fail the build here; a build folder configured without it is configured again.
CMAKE_ARGS="-DPLENMARK_WERROR=ON ${CMAKE_ARGS:-}" sh scripts/build.sh
. scripts/firebird-env.sh
# The tests of several workstations use a private server instance of this user,
# started here and stopped when the tests end.
sh scripts/test-server.sh start
trap 'sh scripts/test-server.sh stop >/dev/null' EXIT
QT_QPA_PLATFORM=offscreen ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j 2 --timeout 600
# Each fuzz target a few seconds: they build and stay clean.
sh scripts/fuzz.sh "${FUZZ_SECONDS:-5}"
