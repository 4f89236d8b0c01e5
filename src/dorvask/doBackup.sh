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
# The backup and its log are written under temporary names in a private folder
# beside BACKUPFILE and renamed into place only once the check is good: a run that
# fails or is killed leaves an earlier BACKUPFILE and BACKUPFILE.log byte for byte;
# its own log is then kept as BACKUPFILE.failed.log.
# Outcome: the exit status of gbak (3: the check failed, 4: not enough space, 5: the
# folder cannot be written, 130: interrupted), the log and a desktop notice, also
# printed as the last line of output.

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
failed_log="$backup.failed.log"
folder=$(dirname -- "$backup")

# an earlier file, which must come through a failure as it was
previous=
[ -f "$backup" ] && previous=" Poprzednia kopia w pliku $4 pozostała bez zmian."

# The details of a run that did not give a good backup, where the user can read
# them: beside the backup, or in the user's data folder when that cannot be written.
keep_failed_log() {
    if [ -n "$BK_WORK" ] && mv -f -- "$work_log" "$failed_log" 2>/dev/null; then
        shown_log=$failed_log
        return
    fi
    data="${PLENMARK_DATA_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}}/Quillbyte/Archiwizacja"
    mkdir -p -- "$data" 2>/dev/null
    shown_log="$data/backup.failed.log"
    if [ -n "$BK_WORK" ] && [ -f "$work_log" ]; then
        cat -- "$work_log" >"$shown_log" 2>/dev/null
    else
        printf '%s\n' "$1" >"$shown_log" 2>/dev/null
    fi
}

bk_traps
if ! bk_work_folder "$folder"; then
    text="Nie udało się utworzyć kopii bazy danych: nie można zapisywać w folderze $folder.$previous"
    keep_failed_log "$(date '+%Y.%m.%d %H:%M:%S')  $text"
    bk_notice "Archiwizacja bazy danych" "$text"
    echo "$text"
    exit 5
fi
work_backup="$BK_WORK/backup.fbk"
work_log="$BK_WORK/backup.fbk.log"

bk_on_interrupt() {
    [ -n "$work_log" ] || return 0
    text="Przerwano tworzenie kopii bazy danych; nie została zapisana.$previous"
    echo "$(date '+%Y.%m.%d %H:%M:%S')  $text" >>"$work_log" 2>/dev/null
    keep_failed_log "$text"
    bk_notice "Archiwizacja bazy danych" "$text"
    echo "$text"
    work_log=
}

{
    echo "$(date '+%Y.%m.%d %H:%M:%S')  Kopia bazy danych: $3"
    echo "Plik archiwum: $4"
    echo "Użytkownik: ${ISC_USER:-}"
} >>"$work_log"

bk_gbak "$work_log" -b -v "$database" "$work_backup"
status=$?

echo "$(date '+%Y.%m.%d %H:%M:%S')  Zakończono, kod wyjścia gbak: $status" >>"$work_log"
# "Sprawdź kopię" compares the file with this sum later
[ "$status" -eq 0 ] && echo "Suma kontrolna SHA-256: $(bk_checksum "$work_backup")" >>"$work_log"
good=0
if [ "$status" -ne 0 ]; then
    text="Nie udało się utworzyć kopii bazy danych (kod $status).$previous"
elif [ "$verify" = 0 ]; then
    good=1
    text="Kopia bazy danych została zapisana w pliku: $4"
else
    echo "Sprawdzenie kopii: odtwarzanie do bazy tymczasowej i porównanie liczby wierszy" >>"$work_log"
    if bk_verify "$work_backup" "$work_log" "$work_log"; then
        echo "$(date '+%Y.%m.%d %H:%M:%S')  Kopia sprawdzona: poprawna ($BK_TABLES tabel, $BK_ROWS wierszy)" >>"$work_log"
        good=1
        text="Kopia bazy danych została zapisana i sprawdzona: $BK_TABLES tabel, $BK_ROWS wierszy."
    else
        echo "$(date '+%Y.%m.%d %H:%M:%S')  Kopia sprawdzona: USZKODZONA: $BK_FAILURE" >>"$work_log"
        text="Kopia bazy danych jest uszkodzona: $BK_FAILURE.$previous"
        status=3
    fi
fi

# The backup first, then its log: a log in place always names a file in place.
if [ "$good" = 1 ]; then
    if mv -f -- "$work_backup" "$backup" && mv -f -- "$work_log" "$log"; then
        rm -f -- "$failed_log"
    else
        status=5
        good=0
        text="Nie udało się zapisać kopii bazy danych w pliku: $4"
    fi
fi
if [ "$good" = 0 ]; then
    keep_failed_log "$text"
    text="$text Szczegóły w pliku: $shown_log"
fi
bk_notice "Archiwizacja bazy danych" "$text"
echo "$text"
exit "$status"
