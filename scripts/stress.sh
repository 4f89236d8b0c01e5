#!/bin/sh
# Several workstations under load: starts the private test server, then WORKSTATIONS
# processes (default 8) repeat conflicting operations on one database for SECONDS
# (default 60), KILLED of them (default 0) ended by SIGKILL halfway; prints the
# operations, the conflicts, the units given up and the invariant checks.
#   sh scripts/stress.sh [WORKSTATIONS] [SECONDS] [KILLED]
set -e
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
sh scripts/build.sh
. scripts/firebird-env.sh
sh scripts/test-server.sh start
ROOT="$(pwd)"
# BUILD_DIR may be relative to the checkout or absolute.
case "$BUILD_DIR" in
/*) BIN_DIR="$BUILD_DIR/bin" ;;
*) BIN_DIR="$ROOT/$BUILD_DIR/bin" ;;
esac
PLENMARK_SOURCE_DIR="$ROOT" PLENMARK_BIN_DIR="$BIN_DIR" QT_QPA_PLATFORM=offscreen \
    "$BUILD_DIR/tests/stress_workstations" "${1:-8}" "${2:-60}" "${3:-0}"
