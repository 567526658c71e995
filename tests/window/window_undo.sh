#!/usr/bin/env bash
# Undo and redo in a real window: after paint, fill, undo, redo, New, undo, Open,
# undo, import, undo the canvas equals the one the session showed before the
# undone step; Save after an undo writes the undone drawing; the log left by a
# SIGKILL after an undo opens as the canvas before the kill; Ctrl+Z inside the
# name entry is the entry's.
# Usage: window_undo.sh PIXELMOOR RUN_DIR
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

# The pointer rests right of the palette, away from everything a step changes;
# it goes to one of two places there, the other than it was, and the readout
# shows the editor has read every event sent before.
rest_y=300
rest() {
    rest_y=$((rest_y == 300 ? 304 : 300))
    move_seen 620 "$rest_y"
}
# A digest of the area steps change: the canvas and the strips round it, right
# of the readout's corner.
shot() {
    import -window "$win" "$work/shot.png" 2>/dev/null
    convert "$work/shot.png" -crop 479x425+61+16 +repage rgb:- | md5sum | cut -c1-32
}
status_area() {
    import -window "$win" "$work/shot.png" 2>/dev/null
    convert "$work/shot.png" -crop 111x16+20+445 +repage rgb:- | md5sum | cut -c1-32
}
stroke() {
    xdotool mousemove --window "$win" "$1" "$2" mousedown 1
    shift 2
    while [ $# -ge 2 ]; do
        move_seen "$1" "$2"
        shift 2
    done
    xdotool mouseup 1
    rest
}
keys() { xdotool key "$1"; rest; }
expect() {  # NAME DIGEST: the canvas now must be the one of NAME
    local now
    now=$(shot)
    [ "$now" = "$2" ] || fail "$1"
}

start_editor "$program"
rest
empty=$(shot)
name_shown=$(status_area)

# Paint, fill, undo, redo.
stroke 100 100 160 130 200 150 250 200
painted=$(shot)
[ "$painted" != "$empty" ] || fail "the stroke painted nothing"
click_on fill
click_on palette
xdotool mousemove --window "$win" 400 350 click 1
rest
filled=$(shot)
[ "$filled" != "$painted" ] || fail "the fill changed nothing"
keys ctrl+z
expect "undo of the fill did not give the painted canvas back" "$painted"
[ "$(status_area)" != "$name_shown" ] || fail "the status area did not say the step was undone"
status_area_is() { [ "$(status_area)" = "$1" ]; }
wait_until 40 status_area_is "$name_shown" || fail "the undo message did not give way to the file name"
# Save after the undo writes the drawing without the fill.
type_name und
click_on save
wait_until 50 test -s "$work/images/und.pik" || fail "no drawing saved after the undo"
keys ctrl+y
expect "redo of the fill did not give the filled canvas back" "$filled"

# New, undo.
click_on new
rest
expect "New did not clear the canvas" "$empty"
keys ctrl+z
expect "undo of New did not give the drawing back" "$filled"
type_name pic
click_on export
wait_until 50 test -s "$work/extimgs/pic.pik" || fail "no export"
type_name one
click_on save
wait_until 50 test -s "$work/images/one.pik" || fail "no drawing saved as one"

# Open, undo.
click_on new
click_on pen
stroke 300 300 350 250 400 200
second=$(shot)
type_name one
click_on open
rest
opened=$(shot)
[ "$opened" != "$second" ] || fail "Open changed nothing"
keys ctrl+z
expect "undo of Open did not give the canvas before it back" "$second"
keys ctrl+shift+z
expect "Ctrl+Shift+Z did not redo the Open" "$opened"
keys ctrl+z

# Import, undo.
type_name pic
click_on import
rest
[ "$(shot)" != "$second" ] || fail "the import changed nothing"
keys ctrl+z
expect "undo of the import did not give the canvas before it back" "$second"

# Ctrl+Z typed into the name entry is no undo.
start_name_entry
xdotool key ctrl+z
xdotool type --delay 50 "pic"
xdotool key Return
rest
expect "Ctrl+Z in the name entry undid a step" "$second"

# The drawing saved after the undo is the painted one.
click_on new
type_name und
click_on open
rest
expect "the drawing saved after an undo is not the undone one" "$painted"

# A stroke, undo, SIGKILL: the log left behind opens as the canvas before the kill.
click_on pen
stroke 120 300 200 320 260 380
keys ctrl+z
before_kill=$(shot)
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=""
[ -f "$work/bin/savebuf.buf" ] || fail "no stroke log left after SIGKILL"
mv "$work/bin/savebuf.buf" "$work/images/left.pik"
start_editor "$program"
type_name left
click_on open
rest
expect "the log left by a SIGKILL after an undo does not open as the canvas before the kill" "$before_kill"
click_on exit
wait_until 30 program_ended || fail "the exit button did not end the program"
wait "$pid"
pid=""

echo "PASS: undo and redo of paint, fill, New, Open and import; Save and the log follow the screen"
