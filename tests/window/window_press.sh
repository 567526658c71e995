#!/usr/bin/env bash
# Presses in a real window act only where they began:
# - a slow double-click on the start button opens the editor and exports nothing;
# - a stroke that slides from the canvas onto New, Export or Exit does nothing there;
# - a release made while the window was minimised leaves no button held.
# Usage: window_press.sh PIXELMOOR RUN_DIR
set -u
program=$1
run_dir=$2
for tool in Xvfb xdotool import convert openbox; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done

work=$(mktemp -d)
pid=""
wm="" xvfb=""
trap 'kill $pid $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/images" "$work/extimgs"
cp "$run_dir"/bin/*.PIK "$work/bin/" 2>/dev/null
bin=$work/bin

fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/window_helpers.sh"
start_xvfb

records() { cat "$bin/savebuf.buf" 2>/dev/null | tr -cd '\n' | wc -c; }
alive() { kill -0 "$pid" 2>/dev/null; }
canvas_shown() { [ "$(pixel 100 100)" = "CBCBCB" ]; }

# ---- a double-click on the start button, on a point it shares with the export button
# The double-click's time (1 s) runs from the logo screen's reading of the
# click, which comes at least 500 ms after the click (the screen reads the
# pointer, waits 500 ms, then looks at it), just before the editor is drawn. So
# the second click comes as soon as the editor shows; the pointer then moves
# within the button, so the pass that reads the click counts it there. Where the
# second click came over 1.3 s after the first, it may have been too late, and
# an export then says nothing: the program is started again.
now_ms() { date +%s%3N; }
editor_shows() {
    local i
    for ((i = 0; i < 40 * slowdown; ++i)); do canvas_shown && return 0; done
    return 1
}
for try in 1 2 3 4 5; do
    launch "$program"
    first=$(now_ms)
    xdotool mousemove --window "$win" 316 430 click 1
    editor_shows || fail "the first click did not open the editor"
    sleep 0.05
    xdotool click 1
    late=$(($(now_ms) - first))
    move_seen 318 432
    [ -z "$(ls "$work/extimgs")" ] && break
    [ "$late" -gt 1300 ] || fail "the second click of a double-click on start, $late ms after the first, exported $(ls "$work/extimgs")"
    echo "the second click came $late ms after the first, maybe past the double-click's time (try $try); starting again"
    kill "$pid"
    wait "$pid"
    pid=""
    rm -f "$work/extimgs/"* "$bin/savebuf.buf"
done
[ -n "$pid" ] || fail "no second click came soon enough after the first for a double-click"
alive || fail "the double-click ended the program"

# ---- strokes that slide onto a menu button
# The press is seen on the canvas before the pointer moves; the release is read over the button, and the pass after it has ended
# once a move away shows on the readout (or the program has ended).
readout_moved_or_ended() { program_ended || readout_is_not "$1"; }
slide_onto() {
    local x="${1}_x" y="${1}_y" before
    press_seen 300 "$2"
    move_seen 300 400
    move_seen "${!x}" "${!y}"
    xdotool mouseup 1
    before=$(readout)
    xdotool mousemove --window "$win" 450 100
    wait_until 60 readout_moved_or_ended "$before" || fail "the readout did not follow the pointer after the release over $1"
}
row=150
for button in new export exit; do
    slide_onto "$button" "$row"
    alive || fail "a stroke that slid onto $button ended the program"
    [ "$(pixel 300 "$row")" = "000000" ] || fail "a stroke that slid onto $button lost the stroke"
    [ -z "$(ls "$work/extimgs")" ] || fail "a stroke that slid onto $button exported"
    [ -s "$bin/savebuf.buf" ] || fail "a stroke that slid onto $button emptied the log"
    row=$((row + 30))
done

# ---- minimised in the middle of a stroke, released, restored
start_window_manager
wait_until 50 window_managed || fail "openbox did not take the window"
before=$(records)
press_seen 200 300
move_seen 210 300
held=$(readout)
xdotool windowminimize --sync "$win"
# Nothing shows what the program makes of a minimised window: these pauses give
# it passes with the window minimised before the release, and after it.
pause 3
xdotool mouseup 1
pause 3
xdotool windowactivate --sync "$win"
# The window shows its frame again, then a pass reads a move (and with it
# the buttons as they are): the log has been written at the end of the press.
wait_until 60 readout_is "$held" || fail "the window did not show its frame again after the restore"
move_seen 450 120
[ "$(records)" -gt "$before" ] || fail "the stroke before the minimise was not logged"
painted=$(records)
# Moves without a button paint nothing and press nothing; each is read in a
# pass of its own.
for x in 250 300 350 400; do
    move_seen "$x" 350
done
# The pointer's glyph away from the points looked at.
move_seen 450 100
for x in 250 300 350 400; do
    [ "$(pixel "$x" 350)" = "CBCBCB" ] || fail "a move after the restore painted at $x,350"
done
[ "$(records)" -eq "$painted" ] || fail "moves after the restore logged $(($(records) - painted)) records"
before=$(readout)
xdotool mousemove --window "$win" "$exit_x" "$exit_y"
wait_until 60 readout_moved_or_ended "$before" || fail "the readout did not follow the pointer onto exit"
alive || fail "a move over exit after the restore ended the program"

click_on exit
wait_until 30 program_ended || fail "the exit button did not end the program"
wait "$pid"
code=$?
pid=""
[ "$code" -eq 0 ] || fail "exit status $code"
echo "PASS: a double-click on start, strokes onto New, Export and Exit, and a release while minimised act nowhere"
