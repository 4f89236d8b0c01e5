#!/bin/sh
# A backup on a schedule (started by a systemd user timer or by cron): a dated,
# checked backup BASE-YYYYMMDD-HHMM.fbk in the folder of the schedule, then the
# oldest dated backups beyond the number to keep are deleted.
#
#   doScheduledBackup.sh CONFIGFILE
#
# CONFIGFILE (written by dorvask, mode 0600) holds lines key=value: location, user,
# folder, base, keep. The password is in the file beside it with the extension
# .password (mode 0600); it reaches gbak through ISC_PASSWORD only.
# Every run leaves a line in Quillbyte/Archiwizacja/harmonogram.log in the user's
# data folder.

if [ "$#" -ne 1 ]; then
    echo "Użycie: $0 PLIK_HARMONOGRAMU" >&2
    exit 2
fi

umask 077
here=$(dirname "$0")
config=$1

datadir="${PLENMARK_DATA_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}}/Quillbyte/Archiwizacja"
mkdir -p -- "$datadir" 2>/dev/null
runlog="$datadir/harmonogram.log"

. "$here/backupVerify.sh"

say() {
    echo "$(date '+%Y.%m.%d %H:%M:%S')  $1" >>"$runlog" 2>/dev/null
    echo "$1"
}
fail() {
    say "$1"
    bk_notice "Archiwizacja bazy danych" "$1"
    exit 1
}

# read, never sourced: the values are data
location=
user=
folder=
base=
keep=
while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in
        location=*) location=${line#location=} ;;
        user=*) user=${line#user=} ;;
        folder=*) folder=${line#folder=} ;;
        base=*) base=${line#base=} ;;
        keep=*) keep=${line#keep=} ;;
    esac
done <"$config" || fail "Nie można odczytać harmonogramu kopii: $config"

password_file="${config%.conf}.password"
[ -n "$location" ] && [ -n "$folder" ] && [ -n "$base" ] ||
    fail "Niepełny harmonogram kopii: $config"
[ -d "$folder" ] ||
    fail "Nie wykonano kopii bazy danych: folder kopii nie istnieje: $folder"
[ -r "$password_file" ] ||
    fail "Nie wykonano kopii bazy danych: brak pliku z hasłem: $password_file"
ISC_PASSWORD=$(cat -- "$password_file")
export ISC_PASSWORD

backup="$folder/$base-$(date '+%Y%m%d-%H%M').fbk"
[ -e "$backup" ] && fail "Nie wykonano kopii bazy danych: plik już istnieje: $backup"

say "Kopia według harmonogramu: $location -> $backup"
result=$("$here/doBackup.sh" "$user" "" "$location" "$backup" 2>&1)
status=$?
say "${result##*
} (kod $status)"
# old backups go only after a new one has proved good
[ "$status" -eq 0 ] || exit "$status"
if [ -n "$keep" ]; then
    "$here/pruneBackups.sh" "$folder" "$base" "$keep" | while IFS= read -r removed; do say "$removed"; done
fi
exit 0
