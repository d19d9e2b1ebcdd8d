#!/bin/sh
# Installs the build into a temporary prefix and checks it as a desktop
# would meet it: every file where the XDG and FHS conventions put it, the
# desktop entry and the AppStream data accepted by the desktop's own tools,
# and the installed command starting the installed program in the user's
# work folder.
#
#   install-test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
tmp=$(mktemp -d)
pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap cleanup EXIT INT TERM
prefix=$tmp/prefix
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || {
    cat "$tmp/install.log"
    exit 1
}

# Exactly these files, plus the shipped skins.
icons=share/icons/hicolor
cat >"$tmp/expected" <<LIST
bin/corvalen-controller
libexec/corvalen-controller/corvalen-controller
libexec/corvalen-controller/corvalen-controller.HLP
share/applications/corvalen-controller.desktop
share/doc/corvalen-controller/changelog.gz
share/doc/corvalen-controller/copyright
$icons/128x128/apps/corvalen-controller.png
$icons/16x16/apps/corvalen-controller.png
$icons/22x22/apps/corvalen-controller.png
$icons/24x24/apps/corvalen-controller.png
$icons/256x256/apps/corvalen-controller.png
$icons/32x32/apps/corvalen-controller.png
$icons/48x48/apps/corvalen-controller.png
$icons/64x64/apps/corvalen-controller.png
$icons/scalable/apps/corvalen-controller.svg
share/man/man1/corvalen-controller.1.gz
share/metainfo/com.corvalen.controller.metainfo.xml
LIST
(cd "$prefix" && find . ! -type d | sed 's|^\./||' | grep -v '^share/corvalen-controller/skins/' |
    LC_ALL=C sort) >"$tmp/installed"
LC_ALL=C sort "$tmp/expected" -o "$tmp/expected"
if ! cmp -s "$tmp/expected" "$tmp/installed"; then
    fail "installed files differ from the expected layout (- expected, + installed):"
    diff -u "$tmp/expected" "$tmp/installed" | tail -n +3 >&2 || true
fi

if [ -d "$source/res/skins" ]; then
    for skin in "$source"/res/skins/*.skn; do
        [ -e "$skin" ] || continue
        cmp -s "$skin" "$prefix/share/corvalen-controller/skins/${skin##*/}" ||
            fail "skin ${skin##*/} is not in share/corvalen-controller/skins"
    done
fi

for program in bin/corvalen-controller libexec/corvalen-controller/corvalen-controller; do
    [ -x "$prefix/$program" ] || fail "$program is not executable"
done
cmp -s "$source/res/help.html" "$prefix/libexec/corvalen-controller/corvalen-controller.HLP" ||
    fail "the help file beside the program is not res/help.html"

# Each PNG is as large as the folder it is in says.
for png in "$prefix/$icons"/*x*/apps/corvalen-controller.png; do
    size=${png#"$prefix/$icons/"}
    size=${size%%/*}
    # The IHDR chunk: width and height as 32-bit big-endian numbers.
    set -- $(od -An -tu1 -j16 -N8 "$png")
    width=$(($1 * 16777216 + $2 * 65536 + $3 * 256 + $4))
    height=$(($5 * 16777216 + $6 * 65536 + $7 * 256 + $8))
    [ "${width}x$height" = "$size" ] || fail "$size icon is ${width}x$height"
done

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/corvalen-controller.desktop" ||
        fail "desktop-file-validate rejects the desktop entry"
else
    echo "desktop-file-validate is not installed: desktop entry not validated"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --pedantic \
        "$prefix/share/metainfo/com.corvalen.controller.metainfo.xml" ||
        fail "appstreamcli rejects the metainfo file"
else
    echo "appstreamcli is not installed: metainfo not validated"
fi

# The installed command, started as from the menu by a new user: it becomes
# the installed program (same process), running in the new work folder, and
# the window opens.
home=$tmp/home
folder=$home/.local/share/corvalen-controller
mkdir "$home"
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
    pids="$pids $!"
    for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
    display=:$(cat "$tmp/display")
    platform=xcb
else
    display=
    platform=offscreen
fi
env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$display" QT_QPA_PLATFORM=$platform \
    "$prefix/bin/corvalen-controller" >"$tmp/program.log" 2>&1 &
pid=$!
pids="$pids $pid"
for _ in $(seq 100); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$prefix/libexec/corvalen-controller/corvalen-controller" ] && break
    sleep 0.1
done
[ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$prefix/libexec/corvalen-controller/corvalen-controller" ] ||
    fail "the installed command did not become the installed program"
[ "$(readlink "/proc/$pid/cwd" 2>/dev/null)" = "$folder" ] ||
    fail "the program does not run in $folder"
[ -f "$folder/tamblix.ini" ] || fail "no first settings file in $folder"
if [ -n "$display" ]; then
    DISPLAY=$display timeout 20 xdotool search --sync --onlyvisible --name '^Corvalen Controller$' \
        >/dev/null || fail "the window did not open"
else
    sleep 2
fi
kill -0 "$pid" 2>/dev/null || fail "the program ended early: $(cat "$tmp/program.log")"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "install layout, desktop data and first start: all good"
