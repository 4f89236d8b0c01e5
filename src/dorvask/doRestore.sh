#!/bin/sh
# Creates a new Firebird database from a backup with gbak.
#
#   doRestore.sh USER PASSWORD BACKUPFILE NEWLOCATION
#
# NEWLOCATION is a local database file (created by the embedded engine) or
# host:/path on a server; gbak -c refuses a database that already exists. The
# credentials reach gbak through ISC_USER and ISC_PASSWORD only, never on its
# command line: the backup tool passes an empty PASSWORD and the password in
# ISC_PASSWORD; a PASSWORD typed by hand is exported the same way.
# Outcome: the exit status of gbak, a log beside the new database (beside the
# backup file when the database is on a server) and a desktop notice.

if [ "$#" -ne 4 ]; then
    echo "Użycie: $0 UŻYTKOWNIK HASŁO PLIK_ARCHIWUM NOWA_BAZA_DANYCH" >&2
    exit 2
fi

# A backup is the whole database, its log names it: both readable by the owner only.
umask 077

here=$(dirname "$0")
# Every process that opens an embedded database must run the engine in one mode;
# the installation's own Firebird root sets it.
if [ -z "$FIREBIRD" ] && [ -d "$here/../firebird" ]; then
    FIREBIRD=$(cd "$here/../firebird" && pwd)
    export FIREBIRD
fi

[ -n "$1" ] && { ISC_USER=$1; export ISC_USER; }
[ -n "$2" ] && { ISC_PASSWORD=$2; export ISC_PASSWORD; }
backup=$3
database=$4
# the new database gets the lock folder the organizer will use for it
. "$here/firebirdLock.sh"
fb_use_lock_folder "$database"
# A name that begins with "-" would be read as a gbak switch.
case "$backup" in -*) backup="./$backup" ;; esac
case "$database" in -*) database="./$database" ;; esac

case "$database" in
    /* | ./* | ../*) log="$database.log" ;;
    *:*) log="$backup.restore.log" ;;
    *) log="$database.log" ;;
esac
if { : >"$log"; } 2>/dev/null; then
    chmod 600 "$log" 2>/dev/null # a log left from an earlier run keeps its mode otherwise
else
    log=/dev/null
fi

notice() {
    command -v notify-send >/dev/null 2>&1 || return 0
    if command -v timeout >/dev/null 2>&1; then
        timeout 10 notify-send -a "Archiwizacja bazy danych" -- "$1" "$2" >/dev/null 2>&1
    else
        notify-send -a "Archiwizacja bazy danych" -- "$1" "$2" >/dev/null 2>&1
    fi
    return 0
}

{
    echo "$(date '+%Y.%m.%d %H:%M:%S')  Odtwarzanie bazy danych z archiwum: $3"
    echo "Nowa baza danych: $4"
    echo "Użytkownik: ${ISC_USER:-}"
} >>"$log"

gbak -c -v "$backup" "$database" >>"$log" 2>&1
status=$?

echo "$(date '+%Y.%m.%d %H:%M:%S')  Zakończono, kod wyjścia gbak: $status" >>"$log"
if [ "$status" -eq 0 ]; then
    notice "Archiwizacja bazy danych" "Baza danych została odtworzona: $4"
else
    notice "Archiwizacja bazy danych" "Nie udało się odtworzyć bazy danych z archiwum (kod $status). Szczegóły w pliku: $log"
fi
exit "$status"
