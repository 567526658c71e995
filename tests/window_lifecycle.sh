#!/usr/bin/env bash
# How a run ends in a real window, and what the next start finds:
# - a second copy in the same folder says so, exits 1, opens no window and changes no file;
# - SIGKILL while painting keeps the log on disk; SIGTERM ends at once with 143
#   and a closed window with 0, both keeping the log; the X server going away
#   ends the program with a non-zero status, the log flushed;
# - each next start compacts the kept log into images/recover.pik, and opening
#   "recover" brings the painting back.
# Usage: window_lifecycle.sh PIXELMOOR RUN_DIR
set -u
program=$1
run_dir=$2
for tool in Xvfb xdotool import convert openbox; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done

work=$(mktemp -d)
pid=""
wm=""
trap 'kill $pid $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/images" "$work/extimgs"
cp "$run_dir"/bin/*.PIK "$work/bin/" 2>/dev/null
bin=$(cd "$work/bin" && pwd -P)

fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/window_helpers.sh"
start_xvfb

start() { start_editor "$program"; }
# Waits up to $2 tenths of a second for the copy to end; sets $code.
ended_within() {
    wait_until "$2" program_ended || fail "$1: still running"
    wait "$pid"
    code=$?
    pid=""
}
# A press on the canvas held while the pointer moves through three points.
stroke() {
    xdotool mousemove --window "$win" 300 300 mousedown 1
    sleep 0.1
    xdotool mousemove --window "$win" 310 300
    sleep 0.1
    xdotool mousemove --window "$win" 320 300
    sleep 0.1
}
records() { cat "$bin/savebuf.buf" 2>/dev/null | tr -cd '\n' | wc -c; }
# The next start: the kept log is in images/recover.pik and opens as "recover".
check_recovered() {
    local kept
    kept=$(tr -d '\r' <"$bin/savebuf.buf" | uniq)
    start
    [ -f "$work/images/recover.pik" ] || fail "$1: no images/recover.pik"
    [ "$(tr -d '\r' <"$work/images/recover.pik")" = "$kept" ] || fail "$1: recover.pik is not the kept log compacted"
    [ -s "$bin/savebuf.buf" ] && fail "$1: the new log is not empty"
    type_name recover
    click_on open
    # The passes that read the held button may have come at any of the stroke's points.
    stroke_back() { pixel_is 300 300 000000 || pixel_is 310 300 000000 || pixel_is 320 300 000000; }
    wait_until 20 stroke_back || fail "$1: opening recover did not bring the stroke back"
    click_on exit
    ended_within "$1: exit button" 50
    [ "$code" -eq 0 ] || fail "$1: exit code $code after the exit button"
    rm -f "$work/images/recover.pik"
}

# ---- one copy per folder
start
first=$pid
stroke
xdotool mouseup 1
pause 5
before=$(md5sum "$bin/savebuf.buf")
painted=$(tr -d '\r' <"$bin/savebuf.buf" | uniq)
[ -n "$painted" ] || fail "the stroke was not on disk after the release"
folder() { find "$bin" -printf '%p %s %T@\n' | sort; }
listing=$(folder)
(cd "$work/bin" && exec timeout 20 "$program") >"$work/out2" 2>"$work/err2"
code=$?
[ "$code" -eq 1 ] || fail "the second copy ended with $code, not 1"
[ "$(cat "$work/err2")" = "Pixelmoor is already running in the folder $bin" ] ||
    fail "the second copy said: $(cat "$work/err2")"
[ -s "$work/out2" ] && fail "the second copy printed on standard output"
[ "$(xdotool search --name '^Pixelmoor$' | wc -l)" -eq 1 ] || fail "the second copy opened a window"
[ "$(md5sum "$bin/savebuf.buf")" = "$before" ] || fail "the second copy changed the first one's log"
[ "$(folder)" = "$listing" ] || fail "the second copy changed the run folder: $(diff <(echo "$listing") <(folder))"
# The first copy goes on: a save holds its whole stroke.
type_name one
click_on save
wait_until 20 test -s "$work/images/one.pik"
[ "$(tr -d '\r' <"$work/images/one.pik")" = "$painted" ] || fail "the first copy's save lost strokes"
pid=$first
click_on exit
ended_within "the first copy" 50
[ "$code" -eq 0 ] || fail "the first copy ended with $code"

# ---- SIGKILL after a stroke: the log reached the disk at the release
start
stroke
xdotool mouseup 1
pause 5
kill -KILL "$pid"
ended_within "SIGKILL" 20
[ "$(records)" -ge 1 ] || fail "SIGKILL: the log on disk holds $(records) records"
check_recovered "after SIGKILL"

# ---- SIGTERM while the button is held: ends at once, 143, log flushed and kept
start
stroke
kill -TERM "$pid"
# The button is still held: a program waiting for its release would never end.
ended_within "SIGTERM" 50
xdotool mouseup 1
[ "$code" -eq 143 ] || fail "SIGTERM: exit status $code, not 143"
[ "$(records)" -ge 1 ] || fail "SIGTERM: the log on disk holds $(records) records"
check_recovered "after SIGTERM"

# ---- the window closed by the window manager: 0, log kept
start_window_manager
start
wait_until 50 window_managed || fail "openbox did not take the window"
stroke
xdotool mouseup 1
xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4
wait_until 100 program_ended || fail "closed window: still running; window $win $(find_window && echo "there" ||
    echo gone), active $(xdotool getactivewindow 2>&1), openbox $(kill -0 "$wm" 2>/dev/null && echo runs || echo gone) $(cat "$work/wm.log")"
ended_within "closed window" 10
[ "$code" -eq 0 ] || fail "closed window: exit status $code, not 0"
[ "$(records)" -ge 1 ] || fail "closed window: the log on disk holds $(records) records"
kill "$wm"
wait "$wm" 2>/dev/null
wm=""
check_recovered "after a closed window"

# ---- the X server goes away under the program while the button is held
start
stroke
kill -KILL "$xvfb"
wait "$xvfb" 2>/dev/null
ended_within "lost display" 50
[ "$code" -ne 0 ] || fail "lost display: exit status 0"
[ "$(records)" -ge 1 ] || fail "lost display: the log on disk holds $(records) records"
start_xvfb
check_recovered "after a lost display"

echo "PASS: one copy per folder; SIGKILL, SIGTERM, a closed window and a lost display keep the log; each next start recovers it"
