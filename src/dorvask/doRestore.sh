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
# A local database is created under a temporary name in a private folder beside
# NEWLOCATION and linked into place only once gbak has finished it, never over a
# file that is there: a restore that fails or is killed leaves no half-made
# database behind.
# Outcome: the exit status of gbak (5: the folder cannot be written, 130:
# interrupted), a log beside the new database (beside the backup file when the
# database is on a server) and a desktop notice.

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
# "true", not ":": a failed redirection of a special built-in ends the shell
if ! { true >"$log"; } 2>/dev/null; then
    # the folder cannot take it: the user's data folder keeps the reason
    folder="${PLENMARK_DATA_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}}/Quillbyte/Archiwizacja"
    mkdir -p -- "$folder" 2>/dev/null
    log="$folder/restore.log"
    { true >"$log"; } 2>/dev/null || log=/dev/null
fi
chmod 600 "$log" 2>/dev/null # a log left from an earlier run keeps its mode otherwise

. "$here/backupVerify.sh"

{
    echo "$(date '+%Y.%m.%d %H:%M:%S')  Odtwarzanie bazy danych z archiwum: $3"
    echo "Nowa baza danych: $4"
    echo "Użytkownik: ${ISC_USER:-}"
} >>"$log"

finish() {
    echo "$(date '+%Y.%m.%d %H:%M:%S')  Zakończono, kod wyjścia gbak: $1" >>"$log"
    if [ "$1" -eq 0 ]; then
        bk_notice "Archiwizacja bazy danych" "Baza danych została odtworzona: $4"
    else
        bk_notice "Archiwizacja bazy danych" "${2:-Nie udało się odtworzyć bazy danych z archiwum (kod $1).} Szczegóły w pliku: $log"
    fi
    exit "$1"
}

case "$database" in
    /* | ./* | ../*) local_target=1 ;;
    *:*) local_target=0 ;; # on a server: gbak creates it there
    *) local_target=1 ;;
esac
# A file that is there is gbak's to refuse, with its own words; it is never touched.
if [ "$local_target" = 0 ] || [ -e "$database" ] || [ -L "$database" ]; then
    gbak -c -v "$backup" "$database" >>"$log" 2>&1 </dev/null
    finish "$?"
fi

bk_traps
folder=$(dirname -- "$database")
if ! bk_work_folder "$folder"; then
    text="Nie udało się odtworzyć bazy danych: nie można zapisywać w folderze $folder."
    echo "$text" >>"$log"
    echo "$text" >&2
    finish 5 "$text"
fi
work_db="$BK_WORK/restore.fdb"
bk_on_interrupt() {
    text="Przerwano odtwarzanie bazy danych; nowa baza nie została utworzona."
    echo "$(date '+%Y.%m.%d %H:%M:%S')  $text" >>"$log"
    bk_notice "Archiwizacja bazy danych" "$text Szczegóły w pliku: $log"
    echo "$text" >&2
}

# the new database is opened by this gbak alone until it is in place: a private lock
# folder, so that a restore killed midway wedges no other program's engine
BK_LOCK="$BK_WORK/lock"
bk_gbak "$log" -c -v "$backup" "$work_db"
status=$?
BK_LOCK=
if [ "$status" -eq 0 ]; then
    # a link fails where a file has appeared meanwhile: nothing is written over
    if ! ln -- "$work_db" "$database" 2>>"$log"; then
        text="Nie udało się zapisać nowej bazy danych: $4"
        echo "$text" >>"$log"
        finish 5 "$text"
    fi
fi
bk_cleanup
finish "$status"
