#!/bin/sh
# The private test server starts and stops twice in a row, as the invoking user, in
# a root folder, port and state file of this check's own (the suite's instance goes
# on serving the other tests meanwhile). A Firebird server already running on port
# 3050 keeps accepting its SYSDBA password, and nothing under /etc/firebird changes.
#   sh tst_test_server.sh SOURCE_DIR
set -u
SRC="$1"
WORK="$(mktemp -d)"
trap 'PLENMARK_TEST_SERVER_ROOT="$WORK/root" PLENMARK_TEST_SERVER_FILE="$WORK/state.env" \
    PLENMARK_TEST_SERVER_PORT="$PORT" sh "$SRC/scripts/test-server.sh" stop >/dev/null 2>&1; rm -rf "$WORK"' EXIT
FAILED=0
fail() {
    echo "FAIL: $*"
    FAILED=1
}

# A free port below the kernel's ephemeral range: a port the kernel handed out
# (bind to 0) could be taken again by any client socket of the tests running
# beside this one before the instance binds it.
PORT="$(python3 - <<'PY'
import random, socket
low = int(open("/proc/sys/net/ipv4/ip_local_port_range").read().split()[0])
ports = list(range(20000, min(low, 32768)))
random.shuffle(ports)
for port in ports:
    if port in (3050, 3051):
        continue
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", port))
    except OSError:
        continue
    finally:
        s.close()
    print(port)
    break
PY
)"
export PLENMARK_TEST_SERVER_ROOT="$WORK/root" PLENMARK_TEST_SERVER_FILE="$WORK/state.env" PLENMARK_TEST_SERVER_PORT="$PORT"
unset FIREBIRD

# The system server: its password from the machine's own record of it (the state
# file of the old shared set-up, or the package's SYSDBA.password when readable).
SYSTEM_PASSWORD=""
OLD_STATE="${XDG_STATE_HOME:-$HOME/.local/state}/plenmark/test-server.env"
if [ -r "$OLD_STATE" ]; then
    SYSTEM_PASSWORD="$(sed -n "s/^PLENMARK_TEST_SERVER_PASSWORD='\(.*\)'$/\1/p" "$OLD_STATE")"
fi
if [ -z "$SYSTEM_PASSWORD" ] && [ -r /etc/firebird/3.0/SYSDBA.password ]; then
    SYSTEM_PASSWORD="$(. /etc/firebird/3.0/SYSDBA.password 2>/dev/null; echo "${ISC_PASSWORD:-}")"
fi
# Logs in on 127.0.0.1:3050; a missing file is the answer of a server that took the login.
system_login() {
    out="$(echo "SELECT 1 FROM RDB\$DATABASE;" | ISC_USER=SYSDBA ISC_PASSWORD="$SYSTEM_PASSWORD" \
        timeout 20 isql-fb -q "127.0.0.1:/plenmark-no-such-dir/none.fdb" 2>&1)"
    case "$out" in
    *"user name and password"* | *"Unable to complete network request"* | *"Connection refused"*) return 1 ;;
    esac
    return 0
}
CHECK_SYSTEM=0
if [ -n "$SYSTEM_PASSWORD" ] && system_login; then
    CHECK_SYSTEM=1
else
    echo "no system server with a known password on 3050: that part is not checked"
fi
etc_sum() { find /etc/firebird -type f -readable -exec md5sum {} + 2>/dev/null | sort; }
ETC_BEFORE="$(etc_sum)"

password() { sed -n "s/^PLENMARK_TEST_SERVER_PASSWORD='\(.*\)'$/\1/p" "$WORK/state.env"; }
private_login() {
    echo "SELECT 1 FROM RDB\$DATABASE;" | ISC_USER=SYSDBA ISC_PASSWORD="$(password)" \
        timeout 20 isql-fb -q "127.0.0.1/$PORT:$WORK/root/data/probe.fdb" >/dev/null 2>&1
}

for round in 1 2; do
    if ! sh "$SRC/scripts/test-server.sh" start; then
        fail "round $round: start"
        cat "$WORK/root/run/server.log" 2>/dev/null
    fi
    sh "$SRC/scripts/test-server.sh" start >/dev/null || fail "round $round: a second start"
    sh "$SRC/scripts/test-server.sh" status || fail "round $round: status after start"
    private_login || fail "round $round: SYSDBA with the recorded password"
    [ "$(stat -c %a "$WORK/state.env")" = 600 ] || fail "round $round: state file mode"
    grep -qx "PLENMARK_TEST_SERVER_HOST='127.0.0.1/$PORT'" "$WORK/state.env" || fail "round $round: host"
    [ "$(stat -c %a "$WORK/root")" = 700 ] || fail "round $round: root folder mode"
    if ss -ltn 2>/dev/null | grep -q "0.0.0.0:$PORT\b"; then
        fail "round $round: listens beyond loopback"
    fi
    if [ $CHECK_SYSTEM = 1 ]; then
        system_login || fail "round $round: the system server refused its password"
    fi
    sh "$SRC/scripts/test-server.sh" stop || fail "round $round: stop"
    if sh "$SRC/scripts/test-server.sh" status; then
        fail "round $round: still answering after stop"
    fi
done

# A root that is a symbolic link is refused.
ln -s "$WORK/elsewhere" "$WORK/link"
if PLENMARK_TEST_SERVER_ROOT="$WORK/link" sh "$SRC/scripts/test-server.sh" start 2>/dev/null; then
    fail "a linked root was accepted"
fi
[ -e "$WORK/elsewhere" ] && fail "something was written through the linked root"

if [ $CHECK_SYSTEM = 1 ]; then
    system_login || fail "the system server refused its password afterwards"
fi
[ "$(etc_sum)" = "$ETC_BEFORE" ] || fail "/etc/firebird changed"
[ $FAILED = 0 ] && echo "PASS"
exit $FAILED
