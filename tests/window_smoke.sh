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

(cd "$work/bin" && exec "$program") &
pid=$!
wait_for_window
# The logo screen: background 19 (2C2C2C), no canvas yet.
[ "$(pixel 100 100)" != "CBCBCB" ] || fail "editor shown before the start button"

# The start button lies at 280 < x < 357, 400 < y < 442 (scale 1 on this screen).
click_on start
for _ in $(seq 30); do [ "$(pixel 100 100)" = "CBCBCB" ] && break; sleep 0.2; done
[ "$(pixel 100 100)" = "CBCBCB" ] || fail "the editor's canvas did not appear"

# Name the drawing, paint a dab, save, start anew, open: the dab comes back.
click_on name
sleep 0.3
xdotool type --delay 50 "smoke"
xdotool key Return
sleep 0.3
xdotool mousemove --window "$win" 300 300 mousedown 1
sleep 0.3
xdotool mouseup 1
xdotool mousemove --window "$win" 200 440
sleep 0.3
[ "$(pixel 300 300)" = "000000" ] || fail "the pen did not paint"
click_on save
sleep 0.5
[ -f "$work/images/smoke.pik" ] || fail "no drawing saved in images/"
click_on new
sleep 0.5
[ "$(pixel 300 300)" = "CBCBCB" ] || fail "new did not clear the canvas"
click_on open
sleep 0.5
[ "$(pixel 300 300)" = "000000" ] || fail "the reopened drawing did not come back"

# The exit button.
click_on exit
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "still running after the exit button"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code"
[ -e "$work/bin/savebuf.buf" ] && fail "the stroke log was not erased at exit"
echo "PASS: logo screen, editor, name entry, painting, save, new, open and exit in a real window"
