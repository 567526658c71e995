#!/usr/bin/env bash
# The installed package as a user gets it. Installs the build into a temporary
# prefix (with a space in its path) and checks what went where; starts the
# launcher from PATH with a temporary HOME (also with a space) under Xvfb: the
# run folder is made with its resource images, the program runs in its bin/,
# a drawing is painted and saved, the exit button gives exit code 0; a second
# start refreshes stale resource images, keeps the drawing and an export, and
# opens the drawing again. Then builds the .deb and checks its fields, its
# dependencies (one package for every library the programs link) and its
# contents with dpkg-deb. Writes nothing outside its temporary folder.
# Usage: install_test.sh BUILD_DIR CMAKE CPACK MAKE_ICON
set -u
build=$1
cmake=$2
cpack=$3
make_icon=$4
for tool in Xvfb xdotool import convert compare identify dpkg-deb dpkg; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done

work=$(mktemp -d)
# The component install and cpack write this manifest into the build folder; it
# is put back as it was.
manifest=$build/install_manifest_pixelmoor.txt
[ -e "$manifest" ] && cp -p "$manifest" "$work/manifest.kept"
pid=""
xvfb=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    if [ -e "$work/manifest.kept" ]; then cp -p "$work/manifest.kept" "$manifest"; else rm -f "$manifest"; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }
same() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }

# ---- install
prefix="$work/pre fix"
"$cmake" --install "$build" --prefix "$prefix" --component pixelmoor >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install failed"; }
for f in bin/pixelmoor bin/bmp2pik bin/pik2bmp lib/pixelmoor/pixelmoor; do
    [ -x "$prefix/$f" ] || fail "$f not installed as a program"
done
head -1 "$prefix/bin/pixelmoor" | grep -q '^#!/bin/sh' || fail "bin/pixelmoor is not the launcher script"
resources=$(cd "$build/run/bin" && ls -- *.PIK)
[ -n "$resources" ] || fail "the build made no resource images"
[ "$(cd "$prefix/share/pixelmoor" && ls -- *.PIK)" = "$resources" ] || fail "share/pixelmoor does not hold the resource images"
for f in $resources; do same "$build/run/bin/$f" "$prefix/share/pixelmoor/$f"; done

# The icons: PNG pictures of their size that decode to what the icon maker
# writes uncompressed, and that the build made from the installed artwork.
mkdir "$work/icons"
"$make_icon" "$prefix/share/pixelmoor/image4.PIK" "$work/icons" --pam || fail "make_icon failed"
for s in 16 48 256; do
    icon="$prefix/share/icons/hicolor/${s}x$s/apps/pixelmoor.png"
    [ "$(identify -regard-warnings -format '%m %w %h' "$icon" 2>&1)" = "PNG $s $s" ] || fail "$icon is not a $s x $s PNG picture"
    [ "$(compare -metric AE "$icon" "$work/icons/pixelmoor-$s.pam" null: 2>&1)" = "0" ] ||
        fail "$icon does not decode to the icon's pixels"
    same "$icon" "$work/icons/pixelmoor-$s.png"
done

desktop="$prefix/share/applications/pixelmoor.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
grep -qx "Exec=\"$prefix/bin/pixelmoor\"" "$desktop" || fail "the desktop entry does not start the installed launcher: $(grep ^Exec "$desktop")"
grep -qx 'Icon=pixelmoor' "$desktop" || fail "the desktop entry names no icon"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
fi

mkdir "$work/man"
for page in pixelmoor bmp2pik pik2bmp; do
    # Compressed, as Debian wants them; gzip -9n, so every build gives the same bytes.
    packed="$prefix/share/man/man1/$page.1.gz"
    [ -f "$packed" ] || fail "no manual page $page.1.gz"
    [ ! -e "$prefix/share/man/man1/$page.1" ] || fail "$page.1 installed uncompressed as well"
    man="$work/man/$page.1"
    gzip -dc "$packed" >"$man" || fail "$page.1.gz does not decompress"
    same "$man" "$(dirname "$0")/../../packaging/$page.1"
    for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" DIAGNOSTICS; do
        grep -q "^\.SH \"\?$section" "$man" || fail "$page.1 has no $section section"
    done
    if command -v groff >/dev/null; then
        warnings=$(groff -man -ww -z -Tutf8 "$man" 2>&1)
        [ -z "$warnings" ] || fail "$page.1: $warnings"
    fi
done
for page in bmp2pik pik2bmp; do
    grep -q "printf" "$work/man/$page.1" || fail "$page.1 does not show how to run it from a script"
done
doc="$prefix/share/doc/pixelmoor"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
    fail "no machine-readable copyright file in share/doc/pixelmoor"
version=$(awk -F= '/^CMAKE_PROJECT_VERSION:/ { print $2 }' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in the build's cache"
gzip -dc "$doc/changelog.gz" | head -1 | grep -q "^pixelmoor ($version) " || fail "the changelog does not begin with version $version"

# The launcher's version and help.
[ "$("$prefix/bin/pixelmoor" --version)" = "pixelmoor $version" ] || fail "pixelmoor --version: $("$prefix/bin/pixelmoor" --version 2>&1)"
"$prefix/bin/pixelmoor" --help | grep -q -- --version || fail "the launcher's help does not name --version"

# The installed converters, driven as the manual pages show.
mkdir "$work/convert"
cp "$prefix/share/pixelmoor/logo.PIK" "$work/convert/"
(cd "$work/convert" && printf 'logo\n\n' | "$prefix/bin/pik2bmp") | grep -q 'succesfully converted' || fail "pik2bmp did not convert"
rm "$work/convert/logo.PIK"
(cd "$work/convert" && printf 'logo\n\n' | "$prefix/bin/bmp2pik") | grep -q 'succesfully converted' || fail "bmp2pik did not convert"
[ -s "$work/convert/logo.PIK" ] || fail "bmp2pik wrote no raster image file"

# ---- the launcher without a display: the exit code passes through, and an
# absolute XDG_DATA_HOME holds the run folder.
mkdir "$work/elsewhere" "$work/home dir"
home="$work/home dir"
out=$(cd "$work/elsewhere" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 HOME="$home" XDG_DATA_HOME="$work/xdg data" \
    PATH="$prefix/bin:$PATH" pixelmoor 2>&1)
code=$?
[ "$code" -eq 1 ] || fail "without a display the launcher ended with $code, not the program's 1"
echo "$out" | grep -q 'Graphics not initialized' || fail "no report of the missing display: $out"
[ -f "$work/xdg data/pixelmoor/bin/logo.PIK" ] || fail "no run folder under XDG_DATA_HOME"
[ -e "$home/.local" ] && fail "the run folder went to HOME although XDG_DATA_HOME was set"

# ---- the window
. "$(dirname "$0")/../window/window_helpers.sh"
start_xvfb

run="$home/.local/share/pixelmoor"
# Starts the launcher by its name on PATH, from another folder, and waits for the editor.
start() {
    (cd "$work/elsewhere" && exec env -u XDG_DATA_HOME HOME="$home" PATH="$prefix/bin:$PATH" pixelmoor) &
    pid=$!
    wait_for_window
    [ "$(readlink "/proc/$pid/exe")" = "$(readlink -f "$prefix/lib/pixelmoor/pixelmoor")" ] ||
        fail "the launcher did not hand its process to the installed program"
    [ "$(readlink "/proc/$pid/cwd")" = "$(readlink -f "$run/bin")" ] || fail "the program does not run in the run folder's bin/"
    click_on start
    for _ in $(seq 30); do [ "$(pixel 100 100)" = "CBCBCB" ] && break; sleep 0.2; done
    [ "$(pixel 100 100)" = "CBCBCB" ] || fail "the editor's canvas did not appear"
}
typeName() {
    click_on name
    sleep 0.3
    xdotool type --delay 50 "$1"
    xdotool key Return
    sleep 0.3
}
# The exit button; the exit code that the launcher's process ends with.
quit() {
    click_on exit
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "still running after the exit button"
    wait "$pid"
    code=$?
    pid=""
    [ "$code" -eq 0 ] || fail "exit code $code after the exit button"
}

# First start: the run folder is made; paint a dab, save it as "inst", exit.
start
for d in bin images extimgs; do [ -d "$run/$d" ] || fail "no $d/ in the run folder"; done
for f in $resources; do same "$prefix/share/pixelmoor/$f" "$run/bin/$f"; done
[ -e "$run/bin/savebuf.buf" ] || fail "no stroke log in the run folder's bin/"
typeName inst
xdotool mousemove --window "$win" 300 300 mousedown 1
sleep 0.3
xdotool mouseup 1
click_on save
sleep 0.5
[ -f "$run/images/inst.pik" ] || fail "no drawing saved in the run folder's images/"
quit
[ -e "$run/bin/savebuf.buf" ] && fail "the stroke log was left behind"

# Before the second start: an export of the user's, a stale resource image, a
# missing one, one the user made newer, and one of the user's own.
cp -p "$run/images/inst.pik" "$work/inst.kept"
printf '1 1\r\n0 0 40 \r\n' >"$run/extimgs/mine.pik"
cp -p "$run/extimgs/mine.pik" "$work/mine.kept"
printf '1 1\r\n0 0 40 \r\n' >"$run/bin/menu.PIK"
touch -d '2001-01-01' "$run/bin/menu.PIK"
rm "$run/bin/sizes.PIK"
printf '1 1\r\n0 0 12 \r\n' >"$run/bin/button.PIK"
touch -d 'now + 1 day' "$run/bin/button.PIK"
cp -p "$run/bin/button.PIK" "$work/button.kept"
printf '1 1\r\n0 0 9 \r\n' >"$run/bin/own.PIK"
cp -p "$run/bin/own.PIK" "$work/own.kept"

# Second start: the drawing is still there and opens.
start
same "$prefix/share/pixelmoor/menu.PIK" "$run/bin/menu.PIK"
same "$prefix/share/pixelmoor/sizes.PIK" "$run/bin/sizes.PIK"
same "$work/button.kept" "$run/bin/button.PIK"
same "$work/own.kept" "$run/bin/own.PIK"
same "$work/inst.kept" "$run/images/inst.pik"
same "$work/mine.kept" "$run/extimgs/mine.pik"
[ "$(pixel 300 300)" = "CBCBCB" ] || fail "the canvas is not empty at the start"
typeName inst
click_on open
sleep 0.5
[ "$(pixel 300 300)" = "000000" ] || fail "the saved drawing did not open in the second run"
quit

# ---- the Debian package
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/deb/pixelmoor_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || fail "cpack made no pixelmoor_*.deb"
[ "$(dpkg-deb -f "$deb" Package)" = "pixelmoor" ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version), not $version"
[ "$(dpkg-deb -f "$deb" Section)" = "graphics" ] || fail "section"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 1 ] || fail "no long description"
depends=$(dpkg-deb -f "$deb" Depends)
# Every library that a program links directly comes from a package in Depends.
for program in "$prefix/lib/pixelmoor/pixelmoor" "$prefix/bin/bmp2pik" "$prefix/bin/pik2bmp"; do
    for lib in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
        # The dynamic loader itself is listed by its path alone.
        path=$(ldd "$program" | awk -v l="$lib" '$1 == l { print $3 } $1 ~ ("/" l "$") { print $1 }')
        [ -n "$path" ] || fail "$lib of $program not found"
        owner=$({ dpkg -S "$path" || dpkg -S "${path#/usr}" || dpkg -S "/usr$path"; } 2>/dev/null | head -1)
        package=${owner%%:*}
        [ -n "$package" ] || fail "no package owns $path"
        echo "$depends" | tr ',' '\n' | awk '{ print $1 }' | grep -qxF "$package" || fail "Depends lacks $package (for $lib): $depends"
    done
done
echo "$depends" | grep -q 'libsdl2-2.0-0' || fail "Depends lacks the SDL2 runtime: $depends"
# The converters open the format libraries at run time for other formats than BMP.
for lib in libspng0 libturbojpeg0 libgif7 libwebp7; do
    dpkg-deb -f "$deb" Recommends | grep -q "$lib" || fail "Recommends lacks $lib"
done

# lintian: no error and no warning (its informational notes are allowed: the
# programs' messages keep their spelling).
if command -v lintian >/dev/null; then
    lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian"; }
    lintian_note="lintian clean"
else
    lintian_note="lintian not installed, not run"
fi

dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/contents"
grep -v '^\./usr/' "$work/contents" | grep -qv '^\./$' && fail "files outside /usr: $(grep -v '^\./usr/' "$work/contents")"
for f in bin/pixelmoor bin/bmp2pik bin/pik2bmp lib/pixelmoor/pixelmoor share/applications/pixelmoor.desktop \
    share/man/man1/pixelmoor.1.gz share/man/man1/bmp2pik.1.gz share/man/man1/pik2bmp.1.gz \
    share/doc/pixelmoor/copyright share/doc/pixelmoor/changelog.gz \
    share/icons/hicolor/16x16/apps/pixelmoor.png share/icons/hicolor/48x48/apps/pixelmoor.png \
    share/icons/hicolor/256x256/apps/pixelmoor.png share/pixelmoor/pixelmoor.gpl share/pixelmoor/pixelmoor-palette.png; do
    grep -qx "\./usr/$f" "$work/contents" || fail "the package lacks /usr/$f"
done
for f in $resources; do grep -qx "\./usr/share/pixelmoor/$f" "$work/contents" || fail "the package lacks /usr/share/pixelmoor/$f"; done

# Unpacked anywhere, the packaged launcher finds its program and images.
dpkg-deb -x "$deb" "$work/root"
grep -qx 'Exec="/usr/bin/pixelmoor"' "$work/root/usr/share/applications/pixelmoor.desktop" ||
    fail "the packaged desktop entry does not start /usr/bin/pixelmoor"
for f in "$work/root/usr/bin/pixelmoor" "$work/root/usr/share/applications/pixelmoor.desktop" "$work"/root/usr/share/man/man1/*; do
    gzip -dcf "$f" | grep -q "$build" && fail "$f names the build folder"
done
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 HOME="$home" XDG_DATA_HOME="$work/deb data" \
    "$work/root/usr/bin/pixelmoor" >/dev/null 2>&1
code=$?
[ "$code" -eq 1 ] || fail "the packaged launcher ended with $code without a display"
for f in $resources; do same "$work/root/usr/share/pixelmoor/$f" "$work/deb data/pixelmoor/bin/$f"; done

# Ordinary permissions throughout the package, whatever the umask of the build.
dpkg-deb -c "$deb" | awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x)$/ { print $1, $6 }' >"$work/perms"
[ -s "$work/perms" ] && fail "unusual permissions in the package: $(cat "$work/perms")"

echo "PASS: install, launcher run folder and --version, save and reopen through the installed program, exit code 0, .deb contents, permissions and dependencies; $lintian_note"
