#!/bin/sh
# Installs what is missing, builds, and starts the organizer on the embedded default
# database. Run it as an ordinary user (sudo is asked for only to install missing
# packages). The organizer never runs as root: started by root through sudo it runs
# as the user who called sudo; started by root itself it runs as the dedicated
# account "plenmark-run" (created on first use, no login, its own home
# /var/lib/plenmark-run with a copy of the built programs), so its settings and
# databases live there.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh
. scripts/firebird-env.sh
if [ "$(id -u)" -ne 0 ]; then
    exec build/bin/plenmark "$@"
fi

# What a desktop session hands to its programs.
pass_env() {
    for v in DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM LANG LC_ALL; do
        eval "val=\${$v:-}"
        [ -n "$val" ] && printf '%s=%s\n' "$v" "$val"
    done
    return 0
}

if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ] && id -u "$SUDO_USER" >/dev/null 2>&1 &&
    runuser -u "$SUDO_USER" -- test -x "$(pwd)/build/bin/plenmark"; then
    echo "Starting the organizer as $SUDO_USER, not as root." >&2
    HOME_DIR="$(getent passwd "$SUDO_USER" | cut -d: -f6)"
    # shellcheck disable=SC2046
    exec runuser -u "$SUDO_USER" -- env -i HOME="$HOME_DIR" USER="$SUDO_USER" PATH=/usr/bin:/bin \
        XAUTHORITY="${XAUTHORITY:-$HOME_DIR/.Xauthority}" $(pass_env) "$(pwd)/build/bin/plenmark" "$@"
fi

ACCOUNT=plenmark-run
HOME_DIR=/var/lib/$ACCOUNT
if ! id -u "$ACCOUNT" >/dev/null 2>&1; then
    useradd --system --user-group --home-dir "$HOME_DIR" --create-home --shell /usr/sbin/nologin "$ACCOUNT"
    echo "Created the account $ACCOUNT to run the organizer without root rights." >&2
fi
install -d -o "$ACCOUNT" -g "$ACCOUNT" -m 0700 "$HOME_DIR"
# The account cannot be expected to read root's checkout: it runs its own copy of
# the programs (the Firebird root inside refers to the system's engine).
rm -rf "${HOME_DIR:?}/bin.new"
cp -a build/bin "$HOME_DIR/bin.new"
chown -R -h "$ACCOUNT:$ACCOUNT" "$HOME_DIR/bin.new"
rm -rf "${HOME_DIR:?}/bin"
mv "$HOME_DIR/bin.new" "$HOME_DIR/bin"
# An X display of root's session: its cookie goes along, readable by the account only.
XAUTH_SRC="${XAUTHORITY:-$HOME/.Xauthority}"
XAUTH_ARG=""
if [ -n "${DISPLAY:-}" ] && [ -r "$XAUTH_SRC" ]; then
    install -o "$ACCOUNT" -g "$ACCOUNT" -m 0600 "$XAUTH_SRC" "$HOME_DIR/.Xauthority"
    XAUTH_ARG="XAUTHORITY=$HOME_DIR/.Xauthority"
fi
echo "Starting the organizer as $ACCOUNT, not as root (its data: $HOME_DIR)." >&2
cd "$HOME_DIR"
# shellcheck disable=SC2046
exec runuser -u "$ACCOUNT" -- env -i HOME="$HOME_DIR" USER="$ACCOUNT" PATH=/usr/bin:/bin \
    FIREBIRD="$HOME_DIR/bin/firebird" $XAUTH_ARG $(pass_env) "$HOME_DIR/bin/plenmark" "$@"
