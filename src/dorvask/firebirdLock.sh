# Sourced by the backup scripts: the embedded engine's lock folder for a database,
# by the organizer's rule, so that gbak and the organizer never open one file with
# different lock folders (that can damage it). A file inside the user's data home
# ($PLENMARK_DATA_ROOT, else $XDG_DATA_HOME, else ~/.local/share) has the user's own
# folder <data home>/Quillbyte/firebird-lock; any other file the machine's shared one,
# /tmp/firebird unless <machine root>/Quillbyte/Plenmark/firebird-lock.conf names
# another ("SharedLockFolder=/path"). A FIREBIRD_LOCK already set is kept.
#   fb_use_lock_folder LOCATION
fb_lock_folder_for() {
    fbl_db=$1
    case "$fbl_db" in
    [!/]*:*) return 1 ;; # host:path, host/port:path: the server's own business
    esac
    fbl_home=${PLENMARK_DATA_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}}
    fbl_home=$(cd "$fbl_home" 2>/dev/null && pwd -P) || fbl_home=""
    # the nearest existing folder of the file, its links resolved
    fbl_dir=$(dirname -- "$fbl_db")
    fbl_rest=""
    while [ ! -d "$fbl_dir" ] && [ "$fbl_dir" != / ] && [ "$fbl_dir" != . ]; do
        fbl_rest="/$(basename -- "$fbl_dir")$fbl_rest"
        fbl_dir=$(dirname -- "$fbl_dir")
    done
    fbl_dir="$(cd "$fbl_dir" 2>/dev/null && pwd -P)$fbl_rest"
    if [ -n "$fbl_home" ]; then
        case "$fbl_dir/" in
        "$fbl_home"/*)
            echo "$fbl_home/Quillbyte/firebird-lock"
            return 0
            ;;
        esac
    fi
    fbl_conf="${PLENMARK_MACHINE_ROOT:-/etc/xdg}/Quillbyte/Plenmark/firebird-lock.conf"
    fbl_shared=""
    [ -r "$fbl_conf" ] && fbl_shared=$(sed -n 's/^[[:space:]]*SharedLockFolder=[[:space:]]*\(\/.*\)$/\1/p' "$fbl_conf" | tail -n 1)
    echo "${fbl_shared:-/tmp/firebird}"
}

fb_use_lock_folder() {
    [ -n "${FIREBIRD_LOCK:-}" ] && return 0
    fbl_folder=$(fb_lock_folder_for "$1") || return 0
    case "$fbl_folder" in
    */Quillbyte/firebird-lock) (umask 077 && mkdir -p "$fbl_folder") ;;
    esac
    FIREBIRD_LOCK=$fbl_folder
    export FIREBIRD_LOCK
}

fb_use_own_lock_folder() {
    [ -n "${FIREBIRD_LOCK:-}" ] && return 0
    fbl_home=${PLENMARK_DATA_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}}
    (umask 077 && mkdir -p "$fbl_home/Quillbyte/firebird-lock") || return 0
    FIREBIRD_LOCK=$(cd "$fbl_home/Quillbyte/firebird-lock" && pwd -P)
    export FIREBIRD_LOCK
}
