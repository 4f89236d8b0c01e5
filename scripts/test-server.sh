#!/bin/sh
# A private Firebird server for the tests of several workstations, run as the
# invoking user and touching nothing of the machine's own Firebird server:
#
#   sh scripts/test-server.sh start    # idempotent; a running instance that accepts
#                                      # its password is left alone
#   sh scripts/test-server.sh stop     # ends the instance this script started
#   sh scripts/test-server.sh status   # exit 0 when it runs and accepts its password
#   sh scripts/test-server.sh restart  # ends the instance and starts it again on the same
#                                      # port, password and databases (a server restart
#                                      # as the clients see it); returns once it answers
#
# The instance has a root folder of its own (the system's engine, plugins and
# messages linked in; its own firebird.conf, databases.conf and security database
# with a SYSDBA password chosen here), listens on 127.0.0.1 only, on a port of its
# own, keeps its lock and temporary files in its own folders and opens databases
# under its data folder only. Where it is and its password go to the state file
# (mode 0600) that the tests read:
#
#   PLENMARK_TEST_SERVER_ROOT  default ${XDG_STATE_HOME:-~/.local/state}/plenmark/test-server
#   PLENMARK_TEST_SERVER_PORT  default 3051
#   PLENMARK_TEST_SERVER_FILE  default ${XDG_STATE_HOME:-~/.local/state}/plenmark/private-server.env
#   PLENMARK_TEST_SERVER_PKG   a folder where firebird3.0-server is unpacked already
#                              (used instead of downloading it again)
#   PLENMARK_TEST_SERVER_KEEP  1: the databases of the data folder survive a new start
#                              (scripts/office-server.sh --private keeps its database)
#
# The server program comes from Debian's firebird3.0-server package: the installed
# /usr/sbin/firebird when there is one, otherwise the package is downloaded and
# unpacked into the root folder (no system service is installed or started).
set -eu
ACTION="${1:-start}"
STATE_HOME="${XDG_STATE_HOME:-$HOME/.local/state}"
ROOT="${PLENMARK_TEST_SERVER_ROOT:-$STATE_HOME/plenmark/test-server}"
PORT="${PLENMARK_TEST_SERVER_PORT:-3051}"
STATE_FILE="${PLENMARK_TEST_SERVER_FILE:-$STATE_HOME/plenmark/private-server.env}"
HOST=127.0.0.1
CONF="$ROOT/conf"
DATA_DIR="$ROOT/data"
PIDFILE="$ROOT/run/server.pid"
SYSTEM_ROOT=""
for d in /usr/lib/x86_64-linux-gnu/firebird/3.0 /usr/lib/aarch64-linux-gnu/firebird/3.0 \
    "/usr/lib/$(uname -m)-linux-gnu/firebird/3.0"; do
    if [ -f "$d/plugins/libEngine12.so" ]; then
        SYSTEM_ROOT="$d"
        break
    fi
done
# Nothing of the caller's Firebird settings reaches the instance or its probes.
unset FIREBIRD FIREBIRD_LOCK FIREBIRD_TMP ISC_USER ISC_PASSWORD

case "$PORT" in
'' | *[!0-9]*)
    echo "PLENMARK_TEST_SERVER_PORT must be a number" >&2
    exit 2
    ;;
esac
if [ "$PORT" = 3050 ]; then
    echo "The test server does not take port 3050: it belongs to the machine's own server." >&2
    exit 2
fi

umask 077

# The root must be a real folder of ours, not a link someone else left in its place.
check_root() {
    if [ -L "$ROOT" ] || { [ -e "$ROOT" ] && [ ! -O "$ROOT" ]; }; then
        echo "$ROOT is not a folder of $(id -un); the test server is not started there." >&2
        exit 1
    fi
}

server_program() {
    if [ -x /usr/sbin/firebird ] && [ -z "${PLENMARK_TEST_SERVER_UNPACK:-}" ]; then
        echo /usr/sbin/firebird
        return
    fi
    unpacked="$ROOT/pkg/usr/sbin/firebird"
    if [ ! -x "$unpacked" ] && [ -n "${PLENMARK_TEST_SERVER_PKG:-}" ] &&
        [ -x "$PLENMARK_TEST_SERVER_PKG/usr/sbin/firebird" ]; then
        echo "$PLENMARK_TEST_SERVER_PKG/usr/sbin/firebird"
        return
    fi
    if [ ! -x "$unpacked" ]; then
        mkdir -p "$ROOT/pkg"
        (cd "$ROOT/pkg" && rm -f firebird3.0-server_*.deb && apt-get download -q firebird3.0-server >/dev/null &&
            dpkg-deb -x firebird3.0-server_*.deb .) || {
            echo "Cannot unpack the package firebird3.0-server (apt-get download failed)." >&2
            exit 1
        }
    fi
    echo "$unpacked"
}

# The pid on record, when that process is still our server: the server program
# with this instance's configuration folder in its environment.
running_pid() {
    [ -f "$PIDFILE" ] || return 1
    pid="$(cat "$PIDFILE" 2>/dev/null || true)"
    case "$pid" in '' | *[!0-9]*) return 1 ;; esac
    [ -d "/proc/$pid" ] || return 1
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "FIREBIRD=$CONF" || return 1
    echo "$pid"
}

read_password() {
    if [ -f "$STATE_FILE" ]; then
        sed -n "s/^PLENMARK_TEST_SERVER_PASSWORD='\([0-9a-f]*\)'$/\1/p" "$STATE_FILE"
    fi
}

probe() {
    echo "SELECT 1 FROM RDB\$DATABASE;" | ISC_USER=SYSDBA ISC_PASSWORD="$1" \
        timeout 20 isql-fb -q "$HOST/$PORT:$DATA_DIR/probe.fdb" >/dev/null 2>&1
}

write_state() {
    mkdir -p "$(dirname "$STATE_FILE")"
    tmp="$STATE_FILE.$$"
    cat >"$tmp" <<STATE
PLENMARK_TEST_SERVER_HOST='$HOST/$PORT'
PLENMARK_TEST_SERVER_USER='SYSDBA'
PLENMARK_TEST_SERVER_PASSWORD='$1'
PLENMARK_TEST_SERVER_DIR='$DATA_DIR'
PLENMARK_TEST_SERVER_ROOT='$ROOT'
STATE
    chmod 0600 "$tmp"
    mv -f "$tmp" "$STATE_FILE"
}

write_config() {
    mkdir -p "$CONF" "$DATA_DIR" "$ROOT/lock" "$ROOT/tmp" "$ROOT/run"
    chmod 0700 "$ROOT" "$CONF" "$DATA_DIR" "$ROOT/lock" "$ROOT/tmp" "$ROOT/run"
    for item in plugins intl lib UDF firebird.msg; do
        if [ -e "$SYSTEM_ROOT/$item" ]; then
            ln -sfn "$SYSTEM_ROOT/$item" "$CONF/$item"
        fi
    done
    cat >"$CONF/firebird.conf" <<CONF
# Private test server: loopback only, its own port, security database and folders.
ServerMode = Super
RemoteBindAddress = $HOST
RemoteServicePort = $PORT
SecurityDatabase = $CONF/security3.fdb
DatabaseAccess = Restrict $DATA_DIR
TempDirectories = $ROOT/tmp
UdfAccess = None
ExternalFileAccess = None
AuthServer = Srp
UserManager = Srp
WireCrypt = Required
CONF
    cat >"$CONF/databases.conf" <<CONF
security.db = $CONF/security3.fdb
{
	RemoteAccess = false
}
CONF
    cat >"$CONF/plugins.conf" <<'CONF'
Plugin = UDR {
	Module = $(dir_plugins)/udr_engine
	Config = UDR_config
}
Config = UDR_config {
	path = $(dir_plugins)/udr
}
CONF
}

# Embedded access to the instance's own security database (the server is stopped).
embedded() {
    FIREBIRD="$CONF" FIREBIRD_LOCK="$ROOT/lock" FIREBIRD_TMP="$ROOT/tmp" "$@"
}

set_password() {
    if [ ! -f "$CONF/security3.fdb" ]; then
        echo "CREATE DATABASE '$CONF/security3.fdb' USER 'SYSDBA';" | embedded isql-fb -q >/dev/null
    fi
    printf "CREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "$1" |
        embedded isql-fb -q -user SYSDBA "$CONF/security3.fdb" >/dev/null
}

stop_server() {
    pid="$(running_pid)" || {
        rm -f "$PIDFILE"
        return 0
    }
    kill -TERM "$pid" 2>/dev/null || true
    i=0
    while [ -d "/proc/$pid" ] && [ $i -lt 60 ]; do
        sleep 0.25
        i=$((i + 1))
    done
    if [ -d "/proc/$pid" ]; then
        kill -KILL "$pid" 2>/dev/null || true
        while [ -d "/proc/$pid" ]; do sleep 0.1; done
    fi
    rm -f "$PIDFILE"
}

start_server() {
    keep_databases="${1:-}"
    if [ -z "$SYSTEM_ROOT" ]; then
        echo "The Firebird 3 engine is missing (install firebird3.0-server-core, e.g. sh scripts/install-deps.sh --test)." >&2
        exit 1
    fi
    PROGRAM="$(server_program)"
    PASSWORD="$(read_password)"
    if [ -z "$keep_databases" ] && running_pid >/dev/null && [ -n "$PASSWORD" ] && probe "$PASSWORD"; then
        echo "Firebird test server already running on $HOST/$PORT"
        return 0
    fi
    stop_server
    [ -n "$PASSWORD" ] || PASSWORD="$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' | cut -c1-24)"
    write_config
    # databases of an earlier run that ended without dropping them (kept by a restart,
    # and with PLENMARK_TEST_SERVER_KEEP=1)
    if [ -z "$keep_databases" ] && [ "${PLENMARK_TEST_SERVER_KEEP:-0}" != 1 ]; then
        rm -f "$DATA_DIR"/*.fdb 2>/dev/null || true
    fi
    rm -f "$ROOT/lock"/* "$ROOT/tmp"/* 2>/dev/null || true
    set_password "$PASSWORD"
    (
        cd "$ROOT"
        FIREBIRD="$CONF" FIREBIRD_LOCK="$ROOT/lock" FIREBIRD_TMP="$ROOT/tmp" \
            setsid "$PROGRAM" </dev/null >"$ROOT/run/server.log" 2>&1 &
        echo $! >"$PIDFILE"
    )
    echo "CREATE DATABASE '$HOST/$PORT:$DATA_DIR/probe.fdb';" >"$ROOT/tmp/create.sql"
    i=0
    # Until it has started the server program, the child still shows the caller's
    # environment, so only its end (not running_pid) means the start failed. A busy
    # machine may take a while; the loop ends as soon as the server answers.
    started="$(cat "$PIDFILE")"
    while [ $i -lt 240 ]; do
        if [ ! -d "/proc/$started" ]; then
            break
        fi
        if probe "$PASSWORD" || ISC_USER=SYSDBA ISC_PASSWORD="$PASSWORD" timeout 20 isql-fb -q \
            -i "$ROOT/tmp/create.sql" >/dev/null 2>&1 && probe "$PASSWORD"; then
            write_state "$PASSWORD"
            echo "Firebird test server running on $HOST/$PORT"
            return 0
        fi
        i=$((i + 1))
        sleep 0.25
    done
    echo "The Firebird test server could not be started (see $ROOT/run/server.log)." >&2
    stop_server
    exit 1
}

check_root
case "$ACTION" in
start)
    start_server
    ;;
restart)
    start_server keep
    ;;
stop)
    stop_server
    echo "Firebird test server on $HOST/$PORT stopped"
    ;;
status)
    PASSWORD="$(read_password)"
    running_pid >/dev/null && [ -n "$PASSWORD" ] && probe "$PASSWORD"
    ;;
*)
    echo "usage: sh scripts/test-server.sh start|stop|status|restart" >&2
    exit 2
    ;;
esac
