#!/bin/sh
# The Debian package as a new user meets it: builds the .deb, checks its dependencies
# and contents, lintian's verdict (when lintian is installed) and the manual pages,
# unpacks it into a fresh root, makes the installed tree read-only and starts each
# installed program offscreen, with an empty home, as an ordinary user (root runs
# them as "nobody"). The plugin plkdrive plays the user inside them.
#   sh tests/package/tst_package.sh SOURCE_DIR BUILD_DIR
set -eu
src=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
build=$(cd "${2:-$src/build}" && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

deb=$(BUILD_DIR="$build" sh "$src/scripts/package.sh" | tail -n 1)
[ -f "$deb" ] || fail "no package built"
[ -f "$build/tests/plugins/generic/libplkdrive.so" ] || fail "plugin plkdrive not built"
echo "package: $deb"

# Declared dependencies.
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libqt6network6 libqt6printsupport6 qt6-qpa-plugins libfbclient2 \
    firebird3.0-server-core firebird3.0-utils libsodium23 xdg-utils libnotify-bin qt6-translations-l10n; do
    echo "$depends" | tr ',' '\n' | grep -q "^ *$d\b" || fail "dependency $d not declared: $depends"
done

# Contents: the desktop entries, icons and metadata, nothing under a home.
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for id in Plenmark Waluty Tarsilo Dorvask; do
    for f in ./usr/share/applications/pl.quillbyte.$id.desktop \
        ./usr/share/icons/hicolor/scalable/apps/pl.quillbyte.$id.svg \
        ./usr/share/icons/hicolor/48x48/apps/pl.quillbyte.$id.png \
        ./usr/share/icons/hicolor/256x256/apps/pl.quillbyte.$id.png; do
        echo "$contents" | grep -qx "$f" || fail "$f missing from the package"
    done
done
echo "$contents" | grep -qx ./usr/share/metainfo/pl.quillbyte.Plenmark.metainfo.xml || fail "no AppStream metadata"
if echo "$contents" | grep -E '^\./(home|root)/'; then fail "files under a home"; fi
# A manual page per program, the Debian changelog and the copyright with its notice.
for p in plenmark waluty tarsilo dorvask; do
    echo "$contents" | grep -qx "./usr/share/man/man1/$p.1.gz" || fail "no manual page $p(1)"
done
echo "$contents" | grep -qx ./usr/share/doc/plenmark/changelog.Debian.gz || fail "no Debian changelog"
# Links within /usr are relative (the engine's files, the programs in /usr/bin).
absolute=$(dpkg-deb -c "$deb" | awk '$1 ~ /^l/ && $8 ~ /^\// { print $6 " -> " $8 }')
[ -z "$absolute" ] || fail "absolute links: $absolute"

# Debian's own checks: no error, no warning but those the package overrides with
# their reasons (packaging/debian/lintian-overrides).
if command -v lintian >/dev/null 2>&1; then
    lintian --fail-on error,warning "$deb" >"$build/lintian.log" 2>&1 ||
        { cat "$build/lintian.log" >&2; fail "lintian: $deb"; }
    echo "lintian: no error, no warning"
else
    echo "lintian not installed (sh scripts/install-deps.sh --test): not run"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/plk-package.XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
root="$work/root"
# the maintainer scripts make the machine-wide folder and the office group
dpkg-deb -e "$deb" "$work/control"
for s in postinst postrm; do
    [ -x "$work/control/$s" ] && sh -n "$work/control/$s" || fail "maintainer script $s"
done
grep -q 'install -d -m 0755 /etc/xdg/Quillbyte/Plenmark' "$work/control/postinst" || fail "no machine-wide folder"
dpkg-deb -x "$deb" "$root"
inst="$root/usr/lib/plenmark"
for f in plenmark data/fb_crtdb.dat data/fb_update102.dat data/fb_update105.dat data/fb_update106.dat firebird/firebird.conf \
    waluty/waluty waluty/waluty.ini tarsilo/tarsilo tarsilo/banki.ini archiwizacja/dorvask \
    archiwizacja/doBackup.sh archiwizacja/doRestore.sh tools/plk_encipher; do
    [ -e "$inst/$f" ] || fail "$f not installed"
done
# the programs among the backup scripts have a shebang and may run; the ones the
# others source have neither
for f in "$inst"/archiwizacja/*.sh; do
    if head -n 1 "$f" | grep -q '^#!'; then
        [ -x "$f" ] || fail "$(basename "$f") has a shebang but is not executable"
    else
        [ ! -x "$f" ] || fail "$(basename "$f") is sourced but executable"
    fi
done
[ ! -x "$inst/archiwizacja/backupVerify.sh" ] && [ ! -x "$inst/archiwizacja/firebirdLock.sh" ] ||
    fail "the sourced backup scripts are executable"
grep -q '^Copyright: [0-9]' "$root/usr/share/doc/plenmark/copyright" || fail "copyright without its notice"
# The user's manual, once written, is beside the organizer and in the documentation.
if [ -e "$inst/dokumentacja/Instrukcja obsługi.pdf" ]; then
    [ -e "$root/usr/share/doc/plenmark/Instrukcja obsługi.pdf" ] || fail "the manual is not in /usr/share/doc/plenmark"
fi
# The manual pages render without a warning of man or groff, and say what the
# program reads: its arguments and environment.
command -v man >/dev/null 2>&1 || fail "man not installed (sh scripts/install-deps.sh --test)"
for page in plenmark:ENABLEMULTIRUN:PLENMARK_DATA_ROOT:PLENMARK_MACHINE_ROOT:FIREBIRD_LOCK \
    waluty:waluty.ini:PLENMARK_DATA_ROOT tarsilo:banki.ini:PLENMARK_DATA_ROOT \
    dorvask:PK:doBackup.sh:ISC_PASSWORD:PLENMARK_BACKUP_VERIFY; do
    p=${page%%:*}
    man1="$root/usr/share/man/man1/$p.1.gz"
    warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$man1" 2>&1 >/dev/null) || fail "man -l $p.1.gz failed"
    [ -z "$warnings" ] || fail "$p(1): $warnings"
    MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$man1" >"$work/$p.man" 2>/dev/null
    for word in $(echo "${page#*:}" | tr ':' ' '); do
        grep -qF -- "$word" "$work/$p.man" || fail "$p(1) does not mention $word"
    done
    grep -Eq "^ +$p +- " "$work/$p.man" || fail "$p(1) has no name line"
done
# the engine stays the system's: relative links into its root, nothing copied. The
# fresh root gets that root as the dependency firebird3.0-server-core gives it.
[ -L "$inst/firebird/plugins" ] || fail "engine not linked"
engine=$(readlink "$inst/firebird/plugins")
case $engine in /*) fail "engine linked by an absolute path: $engine" ;; esac
engine=$(realpath -m "$inst/firebird/${engine%/plugins}")
mkdir -p "$(dirname "$engine")"
ln -s "${engine#"$root"}" "$engine"
[ -e "$inst/firebird/plugins/libEngine12.so" ] || fail "engine not linked: ${engine#"$root"}"
for p in plenmark waluty tarsilo dorvask; do
    [ -L "$root/usr/bin/$p" ] && [ -x "$root/usr/bin/$p" ] || fail "/usr/bin/$p is no working link"
done

for f in "$root"/usr/share/applications/*.desktop; do
    desktop-file-validate "$f" || fail "$(basename "$f") not valid"
done
appstreamcli validate --no-net "$root/usr/share/metainfo/pl.quillbyte.Plenmark.metainfo.xml" >"$work/as.log" 2>&1 ||
    { cat "$work/as.log" >&2; fail "AppStream metadata not valid"; }

# An ordinary user may not write the installed tree; root writes anywhere, so it
# runs the programs as nobody.
chmod -R a-w "$root"
home="$work/home"
mkdir -p "$home/run" "$work/plugins/generic" "$work/etc"
cp "$build/tests/plugins/generic/libplkdrive.so" "$work/plugins/generic/"
chmod 700 "$home/run"
as_user=""
if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody:nogroup "$home"
    as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups --"
fi
chmod -R a+rX "$work/plugins" "$work/etc"
stamp="$work/stamp"
: >"$stamp"
password=$(cat "$build/tools/admin-initial-password")

# run WALK PROGRAM [ARGS]: the program from /usr/bin of the fresh root, a clean
# environment; its steps land in $work/WALK.log. No lock folder is named: the
# database of the quick creation lies in the user's data home, so the programs and
# the backup scripts choose the user's own, whoever owns the machine's /tmp/firebird.
run() {
    walk=$1
    shift
    log="$work/$walk.log"
    : >"$log"
    chmod 666 "$log"
    env -i HOME="$home" USER=nobody LANG=C.UTF-8 PATH="$root/usr/bin:/usr/bin:/bin" \
        XDG_RUNTIME_DIR="$home/run" PLENMARK_MACHINE_ROOT="$work/etc" TMPDIR="$home" \
        QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$work/plugins" QT_QPA_GENERIC_PLUGINS=plkdrive \
        PLK_DRIVE="${PLK_WALK:-$walk}" PLK_DRIVE_LOG="$log" PLK_DRIVE_PASSWORD="$password" \
        PLK_DRIVE_WINDOW="${PLK_WINDOW:-}" PLK_DRIVE_DATABASE="${PLK_DATABASE:-}" \
        timeout 180 $as_user "$@" >"$work/$walk.out" 2>&1 ||
        { cat "$work/$walk.out" "$log" >&2; fail "$walk did not end cleanly"; }
    grep -q '^end$' "$log" || { cat "$work/$walk.out" "$log" >&2; fail "$walk: the walk did not end"; }
}
expect() { # FILE TEXT
    grep -qF -- "$2" "$1" || { cat "$1" >&2; fail "$(basename "$1"): no \"$2\""; }
}
data="$home/.local/share/Quillbyte/Plenmark"

# The organizer: the database dialog, quick creation, log-in, the main window.
run organizer "$root/usr/bin/plenmark"
expect "$work/organizer.log" "desktop pl.quillbyte.Plenmark"
expect "$work/organizer.log" "icon 8"
expect "$work/organizer.log" "database dialog"
expect "$work/organizer.log" "Baza danych została utworzona"
expect "$work/organizer.log" "main window: Plenmark 2.1"
expect "$work/organizer.log" "tool 0: Kursy walut NBP"
expect "$work/organizer.log" "tool 1: Lista banków"
database=$(find "$data/database" -name '*.fdb' | head -n 1)
[ -n "$database" ] || fail "no embedded database in $data/database"
[ -n "$(ls -A "$home/.local/share/Quillbyte/firebird-lock" 2>/dev/null)" ] ||
    fail "the engine did not use the user's own lock folder"
echo "organizer: created $database, logged in"

# waluty: the first start seeds the user's folder from the installed defaults ...
PLK_WALK=shown PLK_WINDOW=fWaluty run waluty-first "$root/usr/bin/waluty"
cmp -s "$inst/waluty/waluty.ini" "$data/waluty/waluty.ini" || fail "waluty.ini not seeded"
[ -d "$data/waluty/download" ] || fail "no download folder for waluty"
# ... and reads its settings there: a table from a local server lands in that folder.
mkdir -p "$work/www/Kursy/xml"
cp "$src/tests/fixtures/nbp/KursyC.html" "$work/www/Kursy/"
cp "$src/tests/fixtures/nbp/c073z070413.xml" "$work/www/Kursy/xml/"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/www" >"$work/http.log" 2>&1 &
http=$!
trap 'kill $http 2>/dev/null; chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
until grep -q 'port [0-9]*' "$work/http.log"; do
    kill -0 $http 2>/dev/null || fail "no local HTTP server"
    sleep 0.1
done
port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/http.log" | head -n 1)
$as_user sed -i "s#^NBPUrl=.*#NBPUrl=http://127.0.0.1:$port/Kursy/#; s#^xmlUrl=.*#xmlUrl=http://127.0.0.1:$port/Kursy/xml/#" \
    "$data/waluty/waluty.ini"
run waluty "$root/usr/bin/waluty"
expect "$work/waluty.log" "desktop pl.quillbyte.Waluty"
[ -f "$data/waluty/download/c073z070413.xml" ] || { cat "$work/waluty.log" >&2; fail "table not downloaded"; }
expect "$data/waluty/waluty.ini" "xmlFileName=c073z070413.xml"
echo "waluty: settings and table in $data/waluty"

# tarsilo: its settings seeded into the user's folder.
PLK_WALK=shown PLK_WINDOW=TfListaBankow run tarsilo "$root/usr/bin/tarsilo"
expect "$work/tarsilo.log" "desktop pl.quillbyte.Tarsilo"
cmp -s "$inst/tarsilo/banki.ini" "$data/tarsilo/banki.ini" || fail "banki.ini not seeded"
[ -d "$data/tarsilo/download" ] || fail "no download folder for tarsilo"

# dorvask finds its scripts beside itself and the Firebird root beside them; the
# backup, named without a folder, lands in the user's folder and is proven good.
PLK_DATABASE="$database" run dorvask "$root/usr/bin/dorvask" PK
expect "$work/dorvask.log" "desktop pl.quillbyte.Dorvask"
expect "$work/dorvask.log" "backup started"
backuplog="$data/archiwizacja/kopia.fbk.log"
deadline=$(($(date +%s) + 180))
until grep -qE 'Kopia sprawdzona|kod wyjścia gbak: [1-9]' "$backuplog" 2>/dev/null; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "backup did not finish: $(cat "$backuplog" 2>/dev/null)"
    sleep 0.5
done
expect "$backuplog" "Kopia sprawdzona: poprawna"
echo "dorvask: backup made and checked in $data/archiwizacja"

# Nothing was written into the installed tree.
written=$(find "$root" -newer "$stamp" | head -n 5)
[ -z "$written" ] || fail "written into the installed tree: $written"
for walk in organizer waluty dorvask; do sed "s/^/$walk: /" "$work/$walk.log"; done
echo "PASS"
