# Sourced by the run and test scripts (from the repository root).
# Every process that opens an embedded database must run the engine in the same
# mode; the build's Firebird root (bin/firebird: the system's engine with our own
# firebird.conf, ServerMode = SuperClassic) is the one the programs use, so isql-fb
# and gbak started from these scripts use it too.
if [ -z "${FIREBIRD:-}" ] && [ -f "${BUILD_DIR:-build}/bin/firebird/firebird.conf" ]; then
    FIREBIRD="$(cd "${BUILD_DIR:-build}/bin/firebird" && pwd)"
    export FIREBIRD
fi
# isql-fb or gbak by hand on an embedded database must use the lock folder the
# programs use for that file: name it first, e.g.
#   PLENMARK_DATABASE=~/.local/share/Quillbyte/Plenmark/database/db….fdb . scripts/firebird-env.sh
if [ -n "${PLENMARK_DATABASE:-}" ] && [ -z "${FIREBIRD_LOCK:-}" ]; then
    . src/dorvask/firebirdLock.sh
    fb_use_lock_folder "$PLENMARK_DATABASE"
fi
