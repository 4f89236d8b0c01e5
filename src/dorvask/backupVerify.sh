# Shared by doBackup.sh, doCheck.sh and doScheduledBackup.sh (sourced, not run).
#
# A gbak backup is known good only once it has been restored: bk_verify restores it
# into a scratch database in a private temporary folder and compares, table by
# table, the rows gbak wrote (its verbose output, one snapshot) with the rows the
# restored database holds. Credentials come from ISC_USER / ISC_PASSWORD only.
#
# Settings (environment):
#   PLENMARK_BACKUP_VERIFY=0      no verification after a backup (very large databases)
#   PLENMARK_BACKUP_ESTIMATE=N    the database size in bytes used by the free-space
#                                 check instead of page count × page size

bk_isql() {
    if command -v isql-fb >/dev/null 2>&1; then
        echo isql-fb
    else
        echo isql
    fi
}

# The database's size in bytes (page size × pages), empty when it cannot be read.
bk_estimate() {
    if [ -n "${PLENMARK_BACKUP_ESTIMATE:-}" ]; then
        echo "$PLENMARK_BACKUP_ESTIMATE"
        return
    fi
    printf 'SET HEADING OFF;\nSELECT MON$PAGE_SIZE, MON$PAGES FROM MON$DATABASE;\n' |
        "$(bk_isql)" -q "$1" 2>/dev/null |
        awk 'NF == 2 && $1 ~ /^[0-9]+$/ && $2 ~ /^[0-9]+$/ { printf "%.0f\n", $1 * $2; exit }'
}

# Free kilobytes and mount point of the file system holding a folder.
bk_free_kb() { df -Pk -- "$1" 2>/dev/null | awk 'NR == 2 { print $4 }'; }
bk_mount() { df -Pk -- "$1" 2>/dev/null | awk 'NR == 2 { print $6 }'; }

bk_tmp() { echo "${TMPDIR:-/tmp}"; }

# Whether there is room for a backup of DATABASE in TARGETDIR, plus the scratch
# database in the temporary folder when VERIFY is 1. On refusal BK_SPACE_MSG holds
# the notice. An estimate or a free space that cannot be read does not refuse:
# gbak then reports what is wrong.
bk_check_space() {
    BK_SPACE_MSG=
    estimate=$(bk_estimate "$1")
    case "$estimate" in '' | *[!0-9]*) return 0 ;; esac
    need_kb=$(((estimate + 1023) / 1024))
    target_kb=$need_kb
    tmp_kb=0
    if [ "$3" = 1 ]; then
        tmp_kb=$need_kb
        # one file system holds both
        if [ "$(bk_mount "$2")" = "$(bk_mount "$(bk_tmp)")" ]; then
            target_kb=$((need_kb * 2))
            tmp_kb=0
        fi
    fi
    for pair in "$2:$target_kb" "$(bk_tmp):$tmp_kb"; do
        dir=${pair%:*}
        want=${pair##*:}
        [ "$want" -gt 0 ] || continue
        free=$(bk_free_kb "$dir")
        case "$free" in '' | *[!0-9]*) continue ;; esac
        if [ "$free" -lt "$want" ]; then
            BK_SPACE_MSG="Za mało miejsca na dysku w folderze $dir: potrzeba $(((want + 1023) / 1024)) MB, wolne $((free / 1024)) MB. Kopia bazy danych nie została utworzona."
            return 1
        fi
    done
    return 0
}

# Table<TAB>rows for every table gbak wrote, from the verbose output of gbak -b.
# gbak reports progress every 10,000 rows ("10000 records written", "20000 …") and
# then the table's total: the last count before the next line of another kind is
# the one that counts.
bk_written_counts() {
    awk '
        function flush() { if (t != "" && n != "") print t "\t" n; t = ""; n = "" }
        /^gbak: *writing data for table / { flush(); sub(/^gbak: *writing data for table /, ""); t = $0; next }
        t != "" && /^gbak: *[0-9]+ records written/ { sub(/^gbak: */, ""); n = $1; next }
        t != "" { flush() }
        END { flush() }
    ' "$1"
}

bk_checksum() { sha256sum -- "$1" 2>/dev/null | awk '{ print $1 }'; }

# Scratch folders of an earlier run that was killed: ours, and their process gone.
bk_clean_stale() {
    for d in "$(bk_tmp)"/dorvask-check.*; do
        [ -d "$d" ] && [ -O "$d" ] || continue
        pid=$(cat "$d/pid" 2>/dev/null)
        case "$pid" in '' | *[!0-9]*) ;; *) kill -0 "$pid" 2>/dev/null && continue ;; esac
        rm -rf -- "$d"
    done
}

bk_remove_scratch() {
    [ -n "${BK_SCRATCH:-}" ] && rm -rf -- "$BK_SCRATCH"
    BK_SCRATCH=
}

# What a run leaves behind while it works: the scratch folder of the check
# (BK_SCRATCH), the folder beside the target where the new file is written
# (BK_WORK) and the gbak that writes it (BK_CHILD). bk_traps removes them however
# the script ends; on INT, TERM or HUP it first calls bk_on_interrupt (a script
# that sources this file may define its own) and exits with 130.
BK_SCRATCH=
BK_WORK=
BK_CHILD=
bk_on_interrupt() { :; }
# KILL, not TERM: gbak loses a TERM that comes while it attaches and then runs on to
# the end; what it was writing is removed in any case.
bk_stop_child() {
    if [ -n "$BK_CHILD" ]; then
        kill -KILL "$BK_CHILD" 2>/dev/null
        wait "$BK_CHILD" 2>/dev/null
        BK_CHILD=
    fi
}
bk_cleanup() {
    bk_stop_child
    bk_remove_scratch
    [ -n "$BK_WORK" ] && rm -rf -- "$BK_WORK"
    BK_WORK=
}
bk_traps() {
    trap 'bk_cleanup' EXIT
    trap 'bk_stop_child; bk_on_interrupt; bk_cleanup; exit 130' INT TERM HUP
}

# bk_work_folder FOLDER: a private folder in FOLDER (BK_WORK) for a file that is
# renamed into place only once it is known good, so that a run that fails or is
# killed never touches what is there. Folders of killed runs go first.
bk_work_folder() {
    for d in "$1"/.dorvask-tmp.*; do
        [ -d "$d" ] && [ -O "$d" ] || continue
        pid=$(cat "$d/pid" 2>/dev/null)
        case "$pid" in '' | *[!0-9]*) ;; *) kill -0 "$pid" 2>/dev/null && continue ;; esac
        rm -rf -- "$d"
    done
    BK_WORK=$(mktemp -d "$1/.dorvask-tmp.XXXXXX" 2>/dev/null) || {
        BK_WORK=
        return 1
    }
    echo "$$" >"$BK_WORK/pid"
}

# bk_gbak OUTPUT ARGS...: gbak in the background, its output appended to OUTPUT, so
# that a signal to the script stops it at once and the trap can remove what it was
# writing; its exit status. (A redirection of the call itself would hold the trap's
# own output too.)
# BK_LOCK, when set, is the engine's lock folder of this gbak alone: a restore into a
# database no other process opens uses a private one, so that a restore killed while
# it holds the engine's shared lock table wedges no other program.
bk_gbak() {
    bk_out=$1
    shift
    if [ -n "${BK_LOCK:-}" ]; then
        (umask 077 && mkdir -p "$BK_LOCK")
        FIREBIRD_LOCK=$BK_LOCK gbak "$@" </dev/null >>"$bk_out" 2>&1 &
    else
        gbak "$@" </dev/null >>"$bk_out" 2>&1 &
    fi
    BK_CHILD=$!
    wait "$BK_CHILD"
    bk_status=$?
    BK_CHILD=
    return "$bk_status"
}

# bk_verify BACKUP GBAKLOG LOG
# Restores BACKUP into a scratch database and compares its rows with the rows that
# GBAKLOG (the verbose output of the backup) says were written; writes a line per
# table into LOG. Sets BK_TABLES, BK_ROWS and, on
# failure, BK_FAILURE (what differs, for the notice). The scratch folder goes in
# every case, also when the script is interrupted.
bk_verify() {
    BK_TABLES=0
    BK_ROWS=0
    BK_FAILURE=
    bk_clean_stale
    BK_SCRATCH=$(mktemp -d "$(bk_tmp)/dorvask-check.XXXXXX") || {
        BK_FAILURE="nie można utworzyć folderu tymczasowego w $(bk_tmp)"
        return 1
    }
    bk_traps
    echo "$$" >"$BK_SCRATCH/pid"
    scratch_db="$BK_SCRATCH/check.fdb"
    expected="$BK_SCRATCH/expected"
    bk_written_counts "$2" >"$expected" 2>/dev/null
    # stdin closed: on a truncated file gbak asks for the next volume
    BK_LOCK="$BK_SCRATCH/lock" # the scratch database is this script's alone
    bk_gbak "$BK_SCRATCH/restore.out" -c "$1" "$scratch_db"
    restore_status=$?
    BK_LOCK=
    if [ "$restore_status" -ne 0 ]; then
        tail -n 20 "$BK_SCRATCH/restore.out" | awk '{ print "    " $0 }' >>"$3"
        BK_FAILURE=$(grep -m 1 'ERROR:' "$BK_SCRATCH/restore.out" | sed 's/^.*ERROR: *//')
        [ -n "$BK_FAILURE" ] || BK_FAILURE="gbak nie odtworzył bazy (kod $restore_status)"
        bk_remove_scratch
        return 1
    fi
    if [ ! -s "$expected" ]; then
        BK_FAILURE="brak zapisanej liczby wierszy tabel kopii ($2)"
        bk_remove_scratch
        return 1
    fi
    # one query per table, numbered: names may need quoting, numbers never do
    awk -F '\t' 'BEGIN { print "SET HEADING OFF;" }
        { n = $1; gsub(/"/, "\"\"", n); print "SELECT " NR ", COUNT(*) FROM \"" n "\";" }' "$expected" |
        "$(bk_isql)" -q -sqldialect 3 "$scratch_db" >"$BK_SCRATCH/counts.out" 2>&1
    result=$(awk '
        phase == 1 { if (NF == 2 && $1 ~ /^[0-9]+$/ && $2 ~ /^[0-9]+$/) got[$1 + 0] = $2; next }
        { i++; name[i] = $1; want[i] = $2 }
        END {
            for (k = 1; k <= i; k++) {
                g = (k in got) ? got[k] : "brak"
                if (g == "brak") printf "L\t%s: %s wierszy w kopii, brak tabeli po odtworzeniu\n", name[k], want[k]
                else printf "L\t%s: %s wierszy w kopii, %s po odtworzeniu\n", name[k], want[k], g
                if (g != want[k] && bad == "") {
                    if (g == "brak") bad = name[k] " (brak tabeli zamiast " want[k] " wierszy)"
                    else bad = name[k] " (" g " zamiast " want[k] " wierszy)"
                }
                rows += want[k]
            }
            printf "T\t%d\nR\t%.0f\n", i, rows
            if (bad != "") printf "B\t%s\n", bad
        }' phase=1 "$BK_SCRATCH/counts.out" phase=2 FS='\t' "$expected")
    bk_remove_scratch
    printf '%s\n' "$result" | sed -n 's/^L\t/    /p' >>"$3"
    BK_TABLES=$(printf '%s\n' "$result" | sed -n 's/^T\t//p')
    BK_ROWS=$(printf '%s\n' "$result" | sed -n 's/^R\t//p')
    BK_FAILURE=$(printf '%s\n' "$result" | sed -n 's/^B\t//p')
    [ -z "$BK_FAILURE" ]
}

bk_notice() {
    command -v notify-send >/dev/null 2>&1 || return 0
    if command -v timeout >/dev/null 2>&1; then
        timeout 10 notify-send -a "Archiwizacja bazy danych" -- "$1" "$2" >/dev/null 2>&1
    else
        notify-send -a "Archiwizacja bazy danych" -- "$1" "$2" >/dev/null 2>&1
    fi
    return 0
}
