#!/bin/sh
# Installs the Debian packages the build and the programs need; with --test also
# what the tests, the fuzz targets and the private test server need.
#   sh scripts/install-deps.sh [--test]
# Safe to run again: only missing packages are fetched. No Firebird server is
# installed or started: the programs use the embedded engine, and the tests' own
# server instance is unpacked by scripts/test-server.sh into the user's folder.
# Runs as an ordinary user: sudo is called only when packages are missing.
set -e
PKGS="build-essential cmake ninja-build ccache pkg-config qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev \
 firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils libsodium-dev xdg-utils python3 libnotify-bin \
 qt6-translations-l10n"
if [ "${1:-}" = "--test" ]; then
    # desktop-file-utils, appstream: the package test validates the desktop entries and
    # the AppStream metadata; librsvg2-bin renders the icons (scripts/render-icons.sh);
    # poppler-utils reads produced PDFs back; lintian, man-db and groff-base check the
    # package and render its manual pages
    PKGS="$PKGS xvfb xauth clang-format clang libclang-rt-14-dev iproute2 desktop-file-utils appstream librsvg2-bin poppler-utils file \
 lintian man-db groff-base"
fi
MISSING=""
for p in $PKGS; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || MISSING="$MISSING $p"
done
if [ -n "$MISSING" ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then
        SUDO=sudo
        echo "Installing with sudo:$MISSING" >&2
    fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $MISSING
fi
