#!/bin/sh
# Keeps the newest KEEP dated backups BASE-YYYYMMDD-HHMM.fbk in FOLDER and deletes the
# older ones with their logs. No other file of the folder is touched.
#
#   pruneBackups.sh FOLDER BASE KEEP

if [ "$#" -ne 3 ]; then
    echo "Użycie: $0 FOLDER NAZWA LICZBA_KOPII" >&2
    exit 2
fi
folder=$1
base=$2
keep=$3
case "$keep" in '' | *[!0-9]*)
    echo "Niepoprawna liczba kopii: $keep" >&2
    exit 2
    ;;
esac
[ "$keep" -ge 1 ] || keep=1

d='[0-9]'
# the quoted parts of a pattern match only themselves; dated names sort by date
total=0
for f in "$folder/$base"-$d$d$d$d$d$d$d$d-$d$d$d$d.fbk; do
    [ -f "$f" ] && total=$((total + 1))
done
excess=$((total - keep))
for f in "$folder/$base"-$d$d$d$d$d$d$d$d-$d$d$d$d.fbk; do
    [ "$excess" -gt 0 ] || break
    [ -f "$f" ] || continue
    rm -f -- "$f" "$f.log" "$f.check.log" "$f.failed.log" && echo "Usunięto starą kopię: $f"
    excess=$((excess - 1))
done
exit 0
