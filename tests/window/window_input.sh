#!/usr/bin/env bash
# Input in a real window belongs to the moment it was made:
# - keys typed while no name entry runs do not become the next name;
# - a click made during the name entry does not act after Enter;
# - quick clicks (press and release between two passes) count in pointer mode,
#   for the corners and the exit button, and two quick clicks count twice.
# Waits that only give the program a few passes to see an event are pauses,
# longer in a slower build; what shows is waited for.
# Usage: window_input.sh PIXELMOOR RUN_DIR
set -u
program=$1
run_dir=$2
for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done

work=$(mktemp -d)
pid=""
trap 'kill $pid $xvfb 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/images" "$work/extimgs"
cp "$run_dir"/bin/*.PIK "$work/bin/" 2>/dev/null

fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/window_helpers.sh"
start_xvfb

start() { start_editor "$program"; }
# A digest of a rectangle of the window: W H X Y.
area() {
    import -window "$win" "$work/shot.png" 2>/dev/null
    convert "$work/shot.png" -crop "$1x$2+$3+$4" +repage rgb:- | md5sum
}
quit_quickly() {
    click_on exit
    wait_until 30 program_ended || fail "$1: a quick click on the exit button did not end the program"
    wait "$pid"
    pid=""
}

start
# Keys typed over the canvas, then a click on the name field: the entry waits.
xdotool mousemove --window "$win" 300 300
pause 3
xdotool type --delay 50 "xyz"
xdotool key Return
pause 3
click_on name
pause 5
xdotool type --delay 50 "cat"
xdotool key Return
pause 3
click_on save
wait_until 30 test -f "$work/images/cat.pik"
[ -e "$work/images/xyz.pik" ] && fail "keys typed before the entry became the name"
[ -f "$work/images/cat.pik" ] || fail "the name typed into the entry was not used: $(ls "$work/images")"

# A click on Save during the entry, Enter with the pointer over the canvas:
# neither a save nor a dab.
rm -f "$work/images/"*
click_on name
pause 3
click_on save
pause 2
xdotool mousemove --window "$win" 300 300
pause 2
xdotool type --delay 50 "dog"
xdotool key Return
pause 5
xdotool mousemove --window "$win" 200 200
pause 3
[ "$(pixel 300 300)" = "CBCBCB" ] || fail "a click made during the name entry painted after Enter"
[ -z "$(ls "$work/images")" ] || fail "a click made during the name entry saved: $(ls "$work/images")"

# Two quick clicks on the tile-mode toggle, one pass apart: on, then off again.
xdotool mousemove --window "$win" "$tilemode_x" "$tilemode_y"
pause 3
indicator=$(area 16 16 503 449)
xdotool click --repeat 2 --delay 40 1
pause 3
[ "$(area 16 16 503 449)" = "$indicator" ] || fail "two quick clicks on the tile toggle did not count twice"

# Pointer mode with quick clicks only: both corners register.
click_on pointer
pause 3
xdotool mousemove --window "$win" 100 100 click 1
pause 3
xdotool mousemove --window "$win" 200 200 click 1
pause 3
xdotool mousemove --window "$win" 300 440
pause 3
wait_for_pixel 99 99 FF0000 "the first corner of quick clicks was not marked"
wait_for_pixel 150 201 FF0000 "the second corner of quick clicks was not set"
# Pointer mode again; a quick click on the exit button ends it there.
click_on pointer
pause 3
quit_quickly "in pointer mode"

echo "PASS: keys outside the entry dropped, clicks during it dropped, quick clicks count everywhere and twice"
