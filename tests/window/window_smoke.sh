#!/usr/bin/env bash
# End to end in a real window: the SDL program under Xvfb, driven with xdotool.
# Starts, shows the logo screen, a click on the start button brings up the
# editor; a named drawing is painted, saved, cleared and reopened; a click on
# the exit button ends it with exit code 0.
# Usage: window_smoke.sh PIXELMOOR RUN_DIR
set -u
program=$1
run_dir=$2
for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done

work=$(mktemp -d)
trap 'kill "$pid" "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/images" "$work/extimgs"
cp "$run_dir"/bin/*.PIK "$work/bin/" 2>/dev/null

fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/window_helpers.sh"
start_xvfb

launch "$program"
# The logo screen: background 19 (2C2C2C), no canvas yet.
wait_for_pixel 100 100 2C2C2C "no logo screen"

# The start button lies at 280 < x < 357, 400 < y < 442 (scale 1 on this screen).
click_on start
wait_for_pixel 100 100 CBCBCB "the editor's canvas did not appear"

# Name the drawing, paint a dab, save, start anew, open: the dab comes back.
type_name smoke
press_seen 300 300
xdotool mouseup 1
xdotool mousemove --window "$win" 200 440
wait_for_pixel 300 300 000000 "the pen did not paint"
click_on save
wait_until 50 test -f "$work/images/smoke.pik" || fail "no drawing saved in images/"
click_on new
wait_for_pixel 300 300 CBCBCB "new did not clear the canvas"
click_on open
wait_for_pixel 300 300 000000 "the reopened drawing did not come back"

# The exit button.
click_on exit
wait_until 50 program_ended || fail "still running after the exit button"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code: $(cat "$work/stderr")"
[ -e "$work/bin/savebuf.buf" ] && fail "the stroke log was not erased at exit"
echo "PASS: logo screen, editor, name entry, painting, save, new, open and exit in a real window"
