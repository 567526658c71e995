#!/usr/bin/env bash
# Input in a real window belongs to the moment it was made:
# - keys typed while no name entry runs do not become the next name;
# - a click made during the name entry does not act after Enter;
# - quick clicks (press and release between two passes) count in pointer mode,
#   for the corners and the exit button, and two quick clicks count twice.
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
quit_quickly() {
    click_on exit
    wait_until 30 program_ended || fail "$1: a quick click on the exit button did not end the program"
    wait "$pid"
    pid=""
}
# Every wait is on what shows: the readout following the pointer (the editor's
# passes have read every event before the move), the name field cleared as the
# entry starts, the pixels the program draws. A click is followed by a move that
# stays where it was made, so the pass that reads the click counts it there.

start
# Keys typed over the canvas, then a click on the name field: the entry waits.
move_seen 300 300
xdotool type --delay 50 "xyz"
xdotool key Return
move_seen 310 310
type_name cat
click_on save
wait_until 30 test -f "$work/images/cat.pik"
[ -e "$work/images/xyz.pik" ] && fail "keys typed before the entry became the name"
[ -f "$work/images/cat.pik" ] || fail "the name typed into the entry was not used: $(ls "$work/images")"

# A click on Save during the entry, Enter with the pointer over the canvas:
# neither a save nor a dab.
rm -f "$work/images/"*
start_name_entry
click_on save
xdotool mousemove --window "$win" 300 300
xdotool type --delay 50 "dog"
xdotool key Return
move_seen 300 301
move_seen 200 200
[ "$(pixel 300 300)$(pixel 300 301)" = "CBCBCBCBCBCB" ] || fail "a click made during the name entry painted after Enter"
[ -z "$(ls "$work/images")" ] || fail "a click made during the name entry saved: $(ls "$work/images")"

# Two quick clicks on the tile-mode toggle, one pass apart: on, then off again.
move_seen 300 440
indicator=$(area 16 16 503 449)
move_seen "$tilemode_x" "$tilemode_y"
xdotool click --repeat 2 --delay 40 1
move_seen $((tilemode_x + 3)) $((tilemode_y + 3))
move_seen 300 440
[ "$(area 16 16 503 449)" = "$indicator" ] || fail "two quick clicks on the tile toggle did not count twice"

# Pointer mode with quick clicks only: both corners register.
click_seen pointer
move_seen 100 100
xdotool click 1
wait_for_pixel 99 99 FF0000 "the first corner of quick clicks was not marked"
move_seen 200 200
xdotool click 1
wait_for_pixel 150 201 FF0000 "the second corner of quick clicks was not set"
move_seen 300 440
# Pointer mode again; a quick click on the exit button ends it there.
click_seen pointer
quit_quickly "in pointer mode"

echo "PASS: keys outside the entry dropped, clicks during it dropped, quick clicks count everywhere and twice"
