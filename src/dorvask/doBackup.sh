#!/bin/sh
# Writes a backup of a Firebird database with gbak.
#
#   doBackup.sh USER PASSWORD LOCATION BACKUPFILE
#
# LOCATION is a local database file (opened by the embedded engine) or host:/path
# on a server. The credentials reach gbak through ISC_USER and ISC_PASSWORD only,
# never on its command line: the backup tool passes an empty PASSWORD and the
# password in ISC_PASSWORD; a PASSWORD typed by hand is exported the same way.
# Outcome: the exit status of gbak, the log BACKUPFILE.log and a desktop notice.

if [ "$#" -ne 4 ]; then
    echo "Użycie: $0 UŻYTKOWNIK HASŁO BAZA_DANYCH PLIK_ARCHIWUM" >&2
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
database=$3
backup=$4
# A name that begins with "-" would be read as a gbak switch.
case "$database" in -*) database="./$database" ;; esac
case "$backup" in -*) backup="./$backup" ;; esac

log="$backup.log"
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
    echo "$(date '+%Y.%m.%d %H:%M:%S')  Kopia bazy danych: $3"
    echo "Plik archiwum: $4"
    echo "Użytkownik: ${ISC_USER:-}"
} >>"$log"

# gbak writes into a file that is already there without changing its mode
[ -f "$backup" ] && chmod 600 "$backup" 2>/dev/null
gbak -b -v "$database" "$backup" >>"$log" 2>&1
status=$?

echo "$(date '+%Y.%m.%d %H:%M:%S')  Zakończono, kod wyjścia gbak: $status" >>"$log"
if [ "$status" -eq 0 ]; then
    notice "Archiwizacja bazy danych" "Kopia bazy danych została zapisana w pliku: $4"
else
    notice "Archiwizacja bazy danych" "Nie udało się utworzyć kopii bazy danych (kod $status). Szczegóły w pliku: $log"
fi
exit "$status"
