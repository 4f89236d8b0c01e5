#!/bin/sh
# Installs what is missing, builds, starts the test services and runs every test.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh
. scripts/firebird-env.sh
if [ -f scripts/start-test-server.sh ]; then
    sh scripts/start-test-server.sh
fi
cd "${BUILD_DIR:-build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2 --timeout 600
