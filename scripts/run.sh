#!/bin/sh
# Installs what is missing, builds, and starts the organizer on the embedded default database.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh
. scripts/firebird-env.sh
exec build/bin/plenmark "$@"
