#!/bin/sh
# Writes a backup of a Firebird database with gbak.
#
#   doBackup.sh USER PASSWORD LOCATION BACKUPFILE
#
# LOCATION is a local database file (opened by the embedded engine) or host:/path
# on a server. The credentials reach gbak through ISC_USER and ISC_PASSWORD only,
# never on its command line: the backup tool passes an empty PASSWORD and the
# password in ISC_PASSWORD; a PASSWORD typed by hand is exported the same way.
#
# Before the backup the target and temporary folders must have room for it and for
# the scratch database of the check; after it the backup is restored into that
# scratch database and its rows are compared with what gbak wrote (see
# backupVerify.sh; PLENMARK_BACKUP_VERIFY=0 leaves the check out).
# Outcome: the exit status of gbak (3: the check failed, 4: not enough space), the
# log BACKUPFILE.log and a desktop notice, also printed as the last line of output.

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
# gbak opens the file with the lock folder the organizer uses for it.
. "$here/firebirdLock.sh"
fb_use_lock_folder "$database"
# A name that begins with "-" would be read as a gbak switch.
case "$database" in -*) database="./$database" ;; esac
case "$backup" in -*) backup="./$backup" ;; esac

. "$here/backupVerify.sh"
verify=1
[ "${PLENMARK_BACKUP_VERIFY:-1}" = 0 ] && verify=0

# Nothing is written when the backup would not fit.
if ! bk_check_space "$database" "$(dirname -- "$backup")" "$verify"; then
    echo "$BK_SPACE_MSG" >&2
    bk_notice "Archiwizacja bazy danych" "$BK_SPACE_MSG"
    exit 4
fi

log="$backup.log"
if { : >"$log"; } 2>/dev/null; then
    chmod 600 "$log" 2>/dev/null # a log left from an earlier run keeps its mode otherwise
else
    log=/dev/null
fi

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
# "Sprawdź kopię" compares the file with this sum later
[ "$status" -eq 0 ] && echo "Suma kontrolna SHA-256: $(bk_checksum "$backup")" >>"$log"
if [ "$status" -ne 0 ]; then
    text="Nie udało się utworzyć kopii bazy danych (kod $status). Szczegóły w pliku: $log"
elif [ "$verify" = 0 ]; then
    text="Kopia bazy danych została zapisana w pliku: $4"
else
    echo "Sprawdzenie kopii: odtwarzanie do bazy tymczasowej i porównanie liczby wierszy" >>"$log"
    if bk_verify "$backup" "$log" "$log"; then
        echo "$(date '+%Y.%m.%d %H:%M:%S')  Kopia sprawdzona: poprawna ($BK_TABLES tabel, $BK_ROWS wierszy)" >>"$log"
        text="Kopia bazy danych została zapisana i sprawdzona: $BK_TABLES tabel, $BK_ROWS wierszy."
    else
        echo "$(date '+%Y.%m.%d %H:%M:%S')  Kopia sprawdzona: USZKODZONA: $BK_FAILURE" >>"$log"
        text="Kopia bazy danych jest uszkodzona: $BK_FAILURE. Szczegóły w pliku: $log"
        status=3
    fi
fi
bk_notice "Archiwizacja bazy danych" "$text"
echo "$text"
exit "$status"
