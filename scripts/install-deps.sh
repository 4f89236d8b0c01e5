#!/bin/sh
# Installs every Debian package the build, the programs and the tests need.
# Safe to run again: only missing packages are fetched.
set -e
PKGS="build-essential cmake ninja-build ccache pkg-config qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev \
 firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server \
 libsodium-dev xdg-utils xvfb xauth python3 libnotify-bin clang-format"
MISSING=""
for p in $PKGS; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || MISSING="$MISSING $p"
done
if [ -n "$MISSING" ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update -qq
    # The server package asks for a SYSDBA password; take the default non-interactively.
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $MISSING
fi
