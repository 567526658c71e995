#!/usr/bin/env bash
# End to end in a real window: the SDL program under Xvfb, driven with xdotool.
# Starts, shows the logo screen, a click on the start button brings up the
# editor, a click on the exit button ends it with exit code 0.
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

# A free display number.
for n in $(seq 90 140); do [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }; done
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

fail() { echo "FAIL: $*"; exit 1; }
pixel() { # colour of the window's pixel x y as rrggbb
    import -window "$win" "$work/shot.png" 2>/dev/null
    convert "$work/shot.png" -format "%[hex:p{$1,$2}]" info: 2>/dev/null | cut -c1-6
}

(cd "$work/bin" && exec "$program") &
pid=$!
win=""
for _ in $(seq 100); do
    win=$(xdotool search --name '^Pixelmoor$' 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.1
done
[ -n "$win" ] || fail "no window"
sleep 1
# The logo screen: background 19 (2C2C2C), no canvas yet.
[ "$(pixel 100 100)" != "CBCBCB" ] || fail "editor shown before the start button"

# The start button lies at 280 < x < 357, 400 < y < 442 (scale 1 on this screen).
xdotool mousemove --window "$win" 318 421 click 1
for _ in $(seq 30); do [ "$(pixel 100 100)" = "CBCBCB" ] && break; sleep 0.2; done
[ "$(pixel 100 100)" = "CBCBCB" ] || fail "the editor's canvas did not appear"

# The exit button: 358 < x < 398, 422 < y < 468.
xdotool mousemove --window "$win" 378 445 click 1
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "still running after the exit button"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code"
echo "PASS: logo screen, editor and exit button in a real window"
