#!/bin/sh
# Starts the Firebird server on 127.0.0.1 for the tests of several workstations and
# writes where it is and its SYSDBA password (chosen here, kept between runs) to
#   $PLENMARK_TEST_SERVER_FILE (default ~/.local/state/plenmark/test-server.env, mode 0600).
# Idempotent: a running server that already accepts the password is left alone.
# Installs the server package when it is missing.
set -e
STATE_FILE="${PLENMARK_TEST_SERVER_FILE:-${XDG_STATE_HOME:-$HOME/.local/state}/plenmark/test-server.env}"
HOST=127.0.0.1
DATA_DIR=/var/lib/firebird/3.0/data/plenmark-test
SEC_DB=/var/lib/firebird/3.0/system/security3.fdb
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
# The server runs with the system's Firebird root and mode, not the build's.
unset FIREBIRD ISC_USER ISC_PASSWORD

if [ ! -x /usr/sbin/fbguard ]; then
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends firebird3.0-server
fi

umask 077
mkdir -p "$(dirname "$STATE_FILE")"
PASSWORD=""
if [ -f "$STATE_FILE" ]; then
    PASSWORD="$(sed -n "s/^PLENMARK_TEST_SERVER_PASSWORD='\(.*\)'$/\1/p" "$STATE_FILE")"
fi
if [ -z "$PASSWORD" ]; then
    PASSWORD="$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' | cut -c1-24)"
fi

as_firebird() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u firebird -- "$@"
    else
        $SUDO -u firebird "$@"
    fi
}

# Answers when the server accepts SYSDBA with the password (statements on stdin).
probe() {
    echo "SELECT 1 FROM RDB\$DATABASE;" | ISC_USER=SYSDBA ISC_PASSWORD="$PASSWORD" \
        timeout 20 isql-fb -q "$HOST:$DATA_DIR/probe.fdb" >/dev/null 2>&1
}

server_running() {
    grep -qsx -e fbguard -e firebird /proc/[0-9]*/comm
}

prepare_dir() {
    $SUDO mkdir -p "$DATA_DIR"
    $SUDO chown firebird:firebird "$DATA_DIR"
    $SUDO chmod 0770 "$DATA_DIR"
}

create_probe() {
    if ! probe; then
        echo "CREATE DATABASE '$HOST:$DATA_DIR/probe.fdb';" | ISC_USER=SYSDBA ISC_PASSWORD="$PASSWORD" \
            timeout 20 isql-fb -q >/dev/null 2>&1 || true
    fi
}

write_state() {
    cat > "$STATE_FILE" <<STATE
PLENMARK_TEST_SERVER_HOST='$HOST'
PLENMARK_TEST_SERVER_USER='SYSDBA'
PLENMARK_TEST_SERVER_PASSWORD='$PASSWORD'
PLENMARK_TEST_SERVER_DIR='$DATA_DIR'
STATE
    chmod 0600 "$STATE_FILE"
}

prepare_dir
if server_running && probe; then
    write_state
    echo "Firebird test server already running on $HOST"
    exit 0
fi

PIDFILE=/run/firebird3.0/fbguard.pid
if server_running && [ -f "$PIDFILE" ]; then
    # A server this script started before, with a password no longer on record:
    # stop it by its guardian's id and start it again below.
    $SUDO kill "$(cat "$PIDFILE")" 2>/dev/null || true
    i=0
    while server_running && [ $i -lt 40 ]; do
        sleep 0.25
        i=$((i + 1))
    done
fi

if server_running; then
    # Someone else's server: change the password through it with the password the
    # package installation chose (kept in its SYSDBA.password file).
    OLD="$( . /etc/firebird/3.0/SYSDBA.password 2>/dev/null; echo "${ISC_PASSWORD:-}")"
    printf "CREATE DATABASE '%s:%s/setpw.fdb';\nALTER USER SYSDBA PASSWORD '%s';\nCOMMIT;\nDROP DATABASE;\n" \
        "$HOST" "$DATA_DIR" "$PASSWORD" | ISC_USER=SYSDBA ISC_PASSWORD="$OLD" timeout 30 isql-fb -q >/dev/null 2>&1 || true
else
    # Stopped: set the password in the security database directly, then start the
    # server as the firebird user.
    printf "CREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "$PASSWORD" |
        as_firebird isql-fb -q -user SYSDBA "$SEC_DB" >/dev/null
    $SUDO mkdir -p /run/firebird3.0
    $SUDO chown firebird:firebird /run/firebird3.0
    as_firebird /usr/sbin/fbguard -daemon -forever -pidfile "$PIDFILE"
fi

i=0
while [ $i -lt 40 ]; do
    create_probe
    if probe; then
        write_state
        echo "Firebird test server running on $HOST"
        exit 0
    fi
    i=$((i + 1))
    sleep 0.5
done
echo "The Firebird test server could not be started; tests of several workstations will be skipped." >&2
exit 0
