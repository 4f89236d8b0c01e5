#!/bin/sh
# Proves a backup file: restores it into a scratch database and compares the rows of
# every table with what gbak wrote when the backup was made (its log BACKUPFILE.log),
# and the file with the checksum recorded then. No live database is touched.
#
#   doCheck.sh USER PASSWORD BACKUPFILE
#
# The credentials reach gbak and isql through ISC_USER and ISC_PASSWORD only.
# Outcome: exit status 0 (good) or 3 (damaged), the log BACKUPFILE.check.log (in the
# user's data folder when the backup's folder is not writable) and the verdict as
# the last line of output.

if [ "$#" -ne 3 ]; then
    echo "Użycie: $0 UŻYTKOWNIK HASŁO PLIK_ARCHIWUM" >&2
    exit 2
fi

umask 077

here=$(dirname "$0")
if [ -z "$FIREBIRD" ] && [ -d "$here/../firebird" ]; then
    FIREBIRD=$(cd "$here/../firebird" && pwd)
    export FIREBIRD
fi

[ -n "$1" ] && { ISC_USER=$1; export ISC_USER; }
[ -n "$2" ] && { ISC_PASSWORD=$2; export ISC_PASSWORD; }
backup=$3
# the scratch database is ours alone: the user's own lock folder
. "$here/firebirdLock.sh"
fb_use_own_lock_folder
case "$backup" in -*) backup="./$backup" ;; esac

. "$here/backupVerify.sh"

log="$backup.check.log"
# "true", not ":": a failed redirection of a special built-in ends the shell
if ! { true >"$log"; } 2>/dev/null; then
    folder="${PLENMARK_DATA_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}}/Quillbyte/Archiwizacja"
    mkdir -p -- "$folder" 2>/dev/null
    log="$folder/check.log"
    { true >"$log"; } 2>/dev/null || log=/dev/null
fi
chmod 600 "$log" 2>/dev/null

{
    echo "$(date '+%Y.%m.%d %H:%M:%S')  Sprawdzenie kopii bazy danych: $3"
    echo "Dziennik kopii: $3.log"
} >>"$log"

recorded=$(sed -n 's/^Suma kontrolna SHA-256: //p' "$backup.log" 2>/dev/null | tail -n 1)
if bk_verify "$backup" "$backup.log" "$log"; then
    # the rows are all there; the file must still be the one that was written
    if [ -n "$recorded" ] && [ "$recorded" != "$(bk_checksum "$backup")" ]; then
        BK_FAILURE="plik różni się od zapisanego (inna suma kontrolna SHA-256)"
    fi
fi
if [ -z "$BK_FAILURE" ]; then
    echo "$(date '+%Y.%m.%d %H:%M:%S')  Kopia sprawdzona: poprawna ($BK_TABLES tabel, $BK_ROWS wierszy)" >>"$log"
    echo "Kopia bazy danych została sprawdzona i jest poprawna: $BK_TABLES tabel, $BK_ROWS wierszy."
    exit 0
fi
echo "$(date '+%Y.%m.%d %H:%M:%S')  Kopia sprawdzona: USZKODZONA: $BK_FAILURE" >>"$log"
echo "Kopia bazy danych jest uszkodzona: $BK_FAILURE. Szczegóły w pliku: $log"
exit 3
