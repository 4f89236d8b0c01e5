#!/bin/sh
# The office's database server in one command, run with sudo on the machine that
# keeps the database:
#
#   sudo sh scripts/office-server.sh [--listen ADDRESS] [--port PORT] [--user NAME]
#                                    [--database PATH] [--host NAME] [--store]
#
# installs Debian's firebird3.0-server where it is missing, lets it listen on ADDRESS
# (default: all addresses) and PORT (default 3050), requires wire encryption, creates
# the database user NAME (default PLENMARK) with a generated password and the office's
# database (default /var/lib/firebird/3.0/data/plenmark.fdb) owned by that user, made
# by the organizer's own creation logic and script (tools/plk_createdb). It prints
# what the workstations need: the location, the user and the password. With --store
# it also writes the machine-wide connection store of this machine. HOST is the name
# or address the workstations reach the server by (default: ADDRESS, or the machine's
# first address).
#
# Why not SYSDBA: SYSDBA's password opens every database of the server and its user
# list; every workstation keeps the password it connects with (enciphered with a key
# that is in the program), so it must be one that owns the office's database and
# nothing else. SYSDBA's password is read from /etc/firebird/3.0/SYSDBA.password (or
# ISC_PASSWORD in the environment), never printed and never put on a command line.
#
# Run again, it checks each part, changes nothing that is in place and says so. The
# office user's password is kept, readable by root only, in
# /etc/firebird/3.0/office-NAME.env so that a second run can print it again.
#
#   sh scripts/office-server.sh --private ROOT [--port PORT] [--user NAME] [--store]
#   sh scripts/office-server.sh --private ROOT --stop
#
# sets up the same on a server of its own under ROOT, run by the invoking user on
# 127.0.0.1 (the way scripts/test-server.sh runs the tests' server; the machine's
# server is not touched), and stops it. Its database lives under ROOT/data.
set -eu

usage() {
    sed -n '2,/^set -eu/p' "$0" | sed -e '/^set -eu/d' -e 's/^# \{0,1\}//' >&2
    exit 2
}

LISTEN=""
PORT=""
DBUSER=PLENMARK
DATABASE=""
CLIENT_HOST=""
STORE=0
PRIVATE=""
STOP=0
while [ $# -gt 0 ]; do
    case "$1" in
    --listen) [ $# -ge 2 ] || usage; LISTEN="$2"; shift 2 ;;
    --port) [ $# -ge 2 ] || usage; PORT="$2"; shift 2 ;;
    --user) [ $# -ge 2 ] || usage; DBUSER="$2"; shift 2 ;;
    --database) [ $# -ge 2 ] || usage; DATABASE="$2"; shift 2 ;;
    --host) [ $# -ge 2 ] || usage; CLIENT_HOST="$2"; shift 2 ;;
    --private) [ $# -ge 2 ] || usage; PRIVATE="$2"; shift 2 ;;
    --store) STORE=1; shift ;;
    --stop) STOP=1; shift ;;
    -h | --help) usage ;;
    *) echo "Nieznana opcja: $1" >&2; usage ;;
    esac
done

# Names go into SQL text (user management takes no parameters): only plain ones.
DBUSER=$(printf '%s' "$DBUSER" | tr '[:lower:]' '[:upper:]')
case "$DBUSER" in
'' | [!A-Z]* | *[!A-Z0-9_]* | SYSDBA)
    echo "Użytkownik bazy: litery, cyfry i _ (od litery), nie SYSDBA." >&2
    exit 2
    ;;
esac
case "${PORT:-0}" in *[!0-9]*)
    echo "--port: numer portu" >&2
    exit 2
    ;;
esac
case "$LISTEN$CLIENT_HOST" in *[!A-Za-z0-9.:_-]*)
    echo "--listen, --host: nazwa albo adres" >&2
    exit 2
    ;;
esac

HERE=$(cd "$(dirname "$0")" && pwd)
# The program tree: a build of the source tree ($PLENMARK_BIN_DIR names another build's
# bin/, as in the tests), or the installed package.
if [ -n "${PLENMARK_BIN_DIR:-}" ] && [ -x "$PLENMARK_BIN_DIR/../tools/plk_createdb" ]; then
    TOOLS="$PLENMARK_BIN_DIR/../tools"
    PROGRAMS="$PLENMARK_BIN_DIR"
elif [ -x "$HERE/../build/tools/plk_createdb" ]; then
    TOOLS="$HERE/../build/tools"
    PROGRAMS="$HERE/../build/bin"
elif [ -x "$HERE/plk_createdb" ]; then
    TOOLS="$HERE"
    PROGRAMS="$HERE/.."
else
    TOOLS=/usr/lib/plenmark/tools
    PROGRAMS=/usr/lib/plenmark
fi
unset FIREBIRD FIREBIRD_LOCK FIREBIRD_TMP
# SYSDBA's credentials reach isql-fb in its environment only; nothing else gets them.
SYSDBA_PASSWORD="${ISC_PASSWORD:-}"
unset ISC_USER ISC_PASSWORD
umask 077

if [ -n "$PRIVATE" ]; then
    case "$PRIVATE" in /*) ;; *) PRIVATE="$(pwd)/$PRIVATE" ;; esac
    [ -n "$PORT" ] || PORT=3060
    [ -z "$LISTEN" ] || [ "$LISTEN" = 127.0.0.1 ] || {
        echo "Serwer prywatny (--private) słucha tylko na 127.0.0.1." >&2
        exit 2
    }
    CONNECT=127.0.0.1
    CLIENT_HOST=127.0.0.1
    DATA_DIR="$PRIVATE/data"
    [ -n "$DATABASE" ] || DATABASE="$DATA_DIR/plenmark.fdb"
    case "$DATABASE" in "$DATA_DIR"/*) ;; *)
        echo "Baza serwera prywatnego musi leżeć w $DATA_DIR." >&2
        exit 2
        ;;
    esac
    OFFICE_FILE="$PRIVATE/office-$DBUSER.env"
    private_server() {
        PLENMARK_TEST_SERVER_ROOT="$PRIVATE" PLENMARK_TEST_SERVER_PORT="$PORT" \
            PLENMARK_TEST_SERVER_FILE="$PRIVATE/server.env" PLENMARK_TEST_SERVER_KEEP=1 \
            sh "$HERE/test-server.sh" "$1"
    }
    if [ "$STOP" = 1 ]; then
        private_server stop
        exit 0
    fi
else
    if [ "$STOP" = 1 ]; then
        echo "--stop dotyczy tylko serwera prywatnego (--private ROOT)." >&2
        exit 2
    fi
    if [ "$(id -u)" != 0 ]; then
        echo "Uruchom przez sudo: sudo sh $0 ..." >&2
        exit 1
    fi
    [ -n "$PORT" ] || PORT=3050
    [ "$LISTEN" != 0.0.0.0 ] || LISTEN=""
    CONNECT="${LISTEN:-127.0.0.1}"
    DATA_DIR=/var/lib/firebird/3.0/data
    [ -n "$DATABASE" ] || DATABASE="$DATA_DIR/plenmark.fdb"
    ETC=/etc/firebird/3.0
    OFFICE_FILE="$ETC/office-$DBUSER.env"
    if [ -z "$CLIENT_HOST" ]; then
        CLIENT_HOST="$LISTEN"
        [ -n "$CLIENT_HOST" ] || CLIENT_HOST=$(hostname -I 2>/dev/null | awk '{ print $1 }')
        [ -n "$CLIENT_HOST" ] || CLIENT_HOST=$(hostname)
    fi
fi
case "$DATABASE" in /*) ;; *)
    echo "--database: pełna ścieżka pliku na serwerze" >&2
    exit 2
    ;;
esac
case "$DATABASE" in *"'"* | *"
"*)
    echo "--database: ścieżka bez apostrofów" >&2
    exit 2
    ;;
esac

if [ "$PORT" = 3050 ]; then
    SERVER="$CONNECT"
    LOCATION="$CLIENT_HOST:$DATABASE"
else
    SERVER="$CONNECT/$PORT"
    LOCATION="$CLIENT_HOST/$PORT:$DATABASE"
fi
OWN_LOCATION="$SERVER:$DATABASE"

CHANGED=0
say_kept() { echo "bez zmian: $*"; }
say_done() {
    echo "zrobione: $*"
    CHANGED=1
}

# ---- the server
conf_has() { grep -Eq "^[[:space:]]*$1[[:space:]]*=[[:space:]]*$2[[:space:]]*$" "$3"; }
# Sets KEY = VALUE in a firebird.conf (an empty VALUE: the server's default, all
# addresses): other active lines of KEY are commented out. Returns 0 when it changed
# the file, 1 when it was in place already.
conf_set() {
    key=$1 value=$2 file=$3
    if [ -n "$value" ]; then
        if conf_has "$key" "$value" "$file" &&
            [ "$(grep -Ec "^[[:space:]]*${key}[[:space:]]*=" "$file")" = 1 ]; then
            return 1
        fi
    elif ! grep -Eq "^[[:space:]]*${key}[[:space:]]*=" "$file"; then
        return 1
    fi
    [ -f "$file.plenmark-orig" ] || cp -p "$file" "$file.plenmark-orig"
    tmp="$file.plenmark-new"
    sed -E "s/^([[:space:]]*${key}[[:space:]]*=.*)$/#\1  # office-server.sh/" "$file" >"$tmp"
    [ -z "$value" ] || echo "$key = $value" >>"$tmp"
    chmod --reference="$file" "$tmp"
    chown --reference="$file" "$tmp"
    mv -f "$tmp" "$file"
    return 0
}

# Whether the server answers and takes SYSDBA's password: a file that does not
# exist is the answer of a server that accepted the login.
sysdba_login() {
    out=$(echo "SELECT 1 FROM RDB\$DATABASE;" | ISC_USER=SYSDBA ISC_PASSWORD="$SYSDBA_PASSWORD" \
        timeout 20 isql-fb -q "$SERVER:/plenmark-no-such-dir/none.fdb" 2>&1) || true
    case "$out" in
    *"user name and password"* | *"Unable to complete network request"* | *"Connection refused"* | \
        *"network"* | *"Failed to establish"*) return 1 ;;
    esac
    return 0
}

system_server() {
    if ! dpkg-query -W -f '${Status}' firebird3.0-server 2>/dev/null | grep -q "install ok installed"; then
        echo "Instalowanie pakietu firebird3.0-server..."
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q firebird3.0-server >/dev/null
        say_done "zainstalowano firebird3.0-server"
    else
        say_kept "pakiet firebird3.0-server jest zainstalowany"
    fi
    conf="$ETC/firebird.conf"
    restart=0
    if conf_set RemoteBindAddress "$LISTEN" "$conf"; then restart=1; fi
    if conf_set RemoteServicePort "$PORT" "$conf"; then restart=1; fi
    if conf_set WireCrypt Required "$conf"; then restart=1; fi
    if [ $restart = 1 ]; then
        say_done "$conf: adres ${LISTEN:-wszystkie}, port $PORT, WireCrypt = Required (kopia: $conf.plenmark-orig)"
    else
        say_kept "$conf: adres ${LISTEN:-wszystkie}, port $PORT, WireCrypt = Required"
    fi
    if [ -z "$SYSDBA_PASSWORD" ] && [ -r "$ETC/SYSDBA.password" ]; then
        SYSDBA_PASSWORD=$(
            ISC_PASSWORD=
            . "$ETC/SYSDBA.password" >/dev/null 2>&1
            printf '%s' "$ISC_PASSWORD"
        )
    fi
    if [ -z "$SYSDBA_PASSWORD" ]; then
        echo "Nie znam hasła SYSDBA: brak $ETC/SYSDBA.password (dpkg-reconfigure firebird3.0-server)" \
            "albo podaj je w zmiennej ISC_PASSWORD: sudo ISC_PASSWORD=... sh $0 ..." >&2
        exit 1
    fi
    if [ $restart = 1 ]; then
        if [ -d /run/systemd/system ]; then
            systemctl restart firebird3.0
        else
            service firebird3.0 restart
        fi
    elif ! sysdba_login; then
        if [ -d /run/systemd/system ]; then systemctl start firebird3.0; else service firebird3.0 start; fi
    fi
    i=0
    until sysdba_login; do
        i=$((i + 1))
        if [ $i -gt 120 ]; then
            echo "Serwer Firebird nie odpowiada na $SERVER albo nie przyjmuje hasła SYSDBA." >&2
            exit 1
        fi
        sleep 0.5
    done
}

own_server() {
    if [ ! -x "$HERE/test-server.sh" ] && [ ! -f "$HERE/test-server.sh" ]; then
        echo "Brak $HERE/test-server.sh" >&2
        exit 1
    fi
    if PLENMARK_TEST_SERVER_ROOT="$PRIVATE" PLENMARK_TEST_SERVER_PORT="$PORT" \
        PLENMARK_TEST_SERVER_FILE="$PRIVATE/server.env" sh "$HERE/test-server.sh" status; then
        say_kept "serwer prywatny działa na $SERVER"
    else
        private_server start >/dev/null
        say_done "uruchomiono serwer prywatny na $SERVER ($PRIVATE)"
    fi
    SYSDBA_PASSWORD=$(sed -n "s/^PLENMARK_TEST_SERVER_PASSWORD='\([0-9a-f]*\)'$/\1/p" "$PRIVATE/server.env")
}

# Runs SQL (standard input) as SYSDBA on the office's database when it exists, or
# else on a scratch database made for it and dropped afterwards; prints the result
# rows without headings.
sysdba_sql() {
    sql=$(cat)
    if [ -f "$DATABASE" ]; then
        printf 'SET HEADING OFF;\n%s\n' "$sql" | ISC_USER=SYSDBA ISC_PASSWORD="$SYSDBA_PASSWORD" \
            timeout 60 isql-fb -q -b "$OWN_LOCATION"
    else
        scratch="$(dirname "$DATABASE")/office-server-$$.fdb"
        printf "CREATE DATABASE '%s';\nSET HEADING OFF;\n%s\nCOMMIT;\nDROP DATABASE;\n" \
            "$SERVER:$scratch" "$sql" | ISC_USER=SYSDBA ISC_PASSWORD="$SYSDBA_PASSWORD" \
            timeout 60 isql-fb -q -b
    fi
}

# Whether the office user logs in with the password given.
user_login() {
    out=$(printf 'SELECT 1 FROM RDB$DATABASE;\n' | ISC_USER="$DBUSER" ISC_PASSWORD="$1" \
        timeout 20 isql-fb -q "$SERVER:/plenmark-no-such-dir/none.fdb" 2>&1) || true
    case "$out" in *"user name and password"*) return 1 ;; esac
    return 0
}

read_office_password() {
    [ -f "$OFFICE_FILE" ] || return 0
    sed -n "s/^PLENMARK_OFFICE_PASSWORD='\([A-Za-z0-9]*\)'$/\1/p" "$OFFICE_FILE"
}

office_user() {
    PASSWORD=$(read_office_password)
    state=$(printf "SELECT 'U', COUNT(*) FROM SEC\$USERS WHERE SEC\$USER_NAME = '%s';
SELECT 'C', COUNT(*) FROM SEC\$DB_CREATORS WHERE SEC\$USER = '%s' AND SEC\$USER_TYPE = 8;\n" \
        "$DBUSER" "$DBUSER" | sysdba_sql)
    exists=$(printf '%s\n' "$state" | awk '$1 == "U" { print $2 }')
    creator=$(printf '%s\n' "$state" | awk '$1 == "C" { print $2 }')
    case "$exists$creator" in '' | *[!0-9]*)
        echo "Nie udało się odczytać listy użytkowników serwera." >&2
        exit 1
        ;;
    esac
    if [ "$exists" -gt 0 ]; then
        if [ -z "$PASSWORD" ]; then
            echo "Użytkownik $DBUSER już istnieje, ale jego hasła nie zapisał ten skrypt ($OFFICE_FILE)." \
                "Hasło nie zostało zmienione; podaj stanowiskom to, które nadano." >&2
        elif ! user_login "$PASSWORD"; then
            echo "Użytkownik $DBUSER nie loguje się hasłem z $OFFICE_FILE (zmienione ręcznie?)." \
                "Nic nie zostało zmienione." >&2
            exit 1
        fi
        say_kept "użytkownik bazy $DBUSER istnieje"
    else
        PASSWORD=$(head -c 48 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | cut -c1-20)
        # the password goes in the SQL text of isql-fb's standard input, never its command line
        printf "CREATE USER %s PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "$DBUSER" "$PASSWORD" |
            sysdba_sql >/dev/null
        tmp="$OFFICE_FILE.$$"
        printf "PLENMARK_OFFICE_USER='%s'\nPLENMARK_OFFICE_PASSWORD='%s'\n" "$DBUSER" "$PASSWORD" >"$tmp"
        chmod 0600 "$tmp"
        mv -f "$tmp" "$OFFICE_FILE"
        say_done "utworzono użytkownika bazy $DBUSER (hasło zapisane w $OFFICE_FILE)"
    fi
    # Creating the database, and later restoring a backup into a new one (dorvask),
    # needs the server's CREATE DATABASE right; it gives no access to other databases.
    if [ "$creator" -gt 0 ]; then
        say_kept "$DBUSER ma prawo CREATE DATABASE"
    else
        printf 'GRANT CREATE DATABASE TO USER %s;\nCOMMIT;\n' "$DBUSER" | sysdba_sql >/dev/null
        say_done "nadano $DBUSER prawo CREATE DATABASE"
    fi
}

office_database() {
    if [ -f "$DATABASE" ]; then
        owner=$(printf 'SELECT MON$OWNER FROM MON$DATABASE;\n' | sysdba_sql | awk 'NF { print $1; exit }')
        if [ "$owner" != "$DBUSER" ]; then
            echo "Baza $DATABASE już istnieje, ale jej właścicielem jest ${owner:-nieznany}, nie $DBUSER." \
                "Nic nie zostało zmienione." >&2
            exit 1
        fi
        say_kept "baza $DATABASE istnieje, właściciel $DBUSER"
        return
    fi
    if [ -z "$PASSWORD" ]; then
        echo "Bez hasła użytkownika $DBUSER nie można utworzyć bazy." >&2
        exit 1
    fi
    if [ ! -x "$TOOLS/plk_createdb" ]; then
        echo "Brak $TOOLS/plk_createdb (zbuduj program: sh scripts/build.sh)." >&2
        exit 1
    fi
    # the organizer's own creation: its script, its steps, connected as the owner
    printf '%s\n%s\n%s\n' "$OWN_LOCATION" "$DBUSER" "$PASSWORD" |
        "$TOOLS/plk_createdb" --program-folder "$PROGRAMS"
    say_done "utworzono bazę $DATABASE (właściciel $DBUSER)"
}

machine_store() {
    [ "$STORE" = 1 ] || return 0
    if [ -z "$PASSWORD" ]; then
        echo "Bez hasła użytkownika $DBUSER magazyn połączenia nie zostanie zapisany." >&2
        return 0
    fi
    root="${PLENMARK_MACHINE_ROOT:-/etc/xdg}"
    file="$root/Quillbyte/Plenmark/DataBase.ini"
    work=$(mktemp -d)
    printf '%s\n' "$PASSWORD" >"$work/password"
    # what the store would hold, written aside: equal bytes mean it is in place
    printf '%s\n%s\n' "$LOCATION" "$DBUSER" | PLENMARK_MACHINE_ROOT="$work/root" \
        "$TOOLS/plk_encipher" store 'SOFTWARE\Quillbyte\Plenmark\DataBase' --password-file "$work/password"
    if [ -f "$file" ] && cmp -s "$file" "$work/root/Quillbyte/Plenmark/DataBase.ini"; then
        say_kept "magazyn połączenia $file"
    elif [ -f "$file" ]; then
        echo "Magazyn połączenia $file wskazuje inną bazę albo użytkownika; pozostawiony bez zmian" \
            "(usuń go, aby zapisać nowy)." >&2
    else
        printf '%s\n%s\n' "$LOCATION" "$DBUSER" | "$TOOLS/plk_encipher" store \
            'SOFTWARE\Quillbyte\Plenmark\DataBase' --password-file "$work/password"
        group=""
        if getent group plenmark >/dev/null 2>&1 && chgrp plenmark "$file" 2>/dev/null; then
            group=" (czytelny dla grupy plenmark)"
        fi
        say_done "zapisano magazyn połączenia $file$group"
    fi
    rm -rf "$work"
}

if [ -n "$PRIVATE" ]; then
    own_server
else
    system_server
fi
office_user
office_database
machine_store

echo
if [ "$CHANGED" = 0 ]; then
    echo "Wszystko jest na miejscu; nic nie zostało zmienione."
fi
echo "Na każdym stanowisku: \"Konfiguruj bazę\" -> \"Otwórz istniejącą\":"
echo "Lokalizacja: $LOCATION"
echo "Użytkownik: $DBUSER"
if [ -n "$PASSWORD" ]; then
    echo "Hasło: $PASSWORD"
fi
