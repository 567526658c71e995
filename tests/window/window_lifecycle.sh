#!/usr/bin/env bash
# How a run ends in a real window, and what the next start finds:
# - a second copy in the same folder says so on standard error and in a message
#   box, exits 1 once the box is closed, and changes no file;
# - SIGKILL while painting keeps the log on disk; SIGTERM ends at once with 143
#   and a closed window with 0, both keeping the log; the X server going away
#   ends the program with a non-zero status, the log flushed;
# - each next start replays the kept log onto the canvas and carries it on, so
#   ends in a row without the exit button lose nothing;
# - a failed save ends the program with a message box that says why.
# Usage: window_lifecycle.sh PIXELMOOR RUN_DIR
set -u
program=$1
run_dir=$2
for tool in Xvfb xdotool xwininfo import convert openbox; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done

work=$(mktemp -d)
pid=""
wm="" xvfb=""
trap 'kill $pid $wm $xvfb 2>/dev/null; umount "$work/images" 2>/dev/null; rm -rf "$work"' EXIT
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
# A press on the canvas held while the pointer moves through three points of
# row $1; returns once the editor has read the press and the last move.
stroke() {
    xdotool mousemove --window "$win" 300 "$1" mousedown 1
    move_seen 310 "$1"
    move_seen 320 "$1"
}
# Lets go of the button; returns once a pass after the release has ended, and
# the log has reached the file at the release.
release() {
    xdotool mouseup 1
    move_seen 600 300
}
records() { cat "$bin/savebuf.buf" 2>/dev/null | tr -cd '\n' | wc -c; }
# The next start: the canvas shows the strokes of every row given at once, and
# the log goes on from the kept one.
check_restored() {
    local what=$1 kept row x back
    shift
    kept=$(cat "$bin/savebuf.buf")
    start
    for row in "$@"; do
        back=""
        # The passes that read the held button may have come at any of the stroke's points.
        for x in 300 310 320; do [ "$(pixel $x "$row")" = "000000" ] && back=yes; done
        [ -n "$back" ] || fail "$what: the stroke on row $row did not come back"
    done
    [ "$(head -c ${#kept} "$bin/savebuf.buf")" = "$kept" ] || fail "$what: the log does not go on from the kept one"
    [ -z "$(ls "$work/images")" ] || fail "$what: the recovery wrote into images/: $(ls "$work/images")"
}
# The program's message box: a window named Pixelmoor without a class (its name
# is UTF-8 only, which xdotool does not match); sets $box.
boxes() { xwininfo -root -tree 2>/dev/null | awk '/"Pixelmoor": \(\)/ {print $1}'; }
box_shown() {
    box=$(boxes | head -1)
    [ -n "$box" ] && xwininfo -id "$box" 2>/dev/null | grep -q 'Map State: IsViewable'
}
# Waits until the box is there and mapped, so it takes the focus and shows; sets $box.
wait_for_box() {
    box=""
    wait_until 100 box_shown || fail "$1: no message box"
}
box_gone() { ! boxes | grep -q "^$box\$"; }
# Enter on the box is its OK button.
close_box() {
    xdotool windowfocus --sync "$box"
    xdotool key Return
    wait_until 30 box_gone || fail "the message box did not close"
}

# ---- one copy per folder
start
first=$pid
stroke 300
release
before=$(md5sum "$bin/savebuf.buf")
painted=$(tr -d '\r' <"$bin/savebuf.buf" | uniq)
[ -n "$painted" ] || fail "the stroke was not on disk after the release"
folder() { find "$bin" -printf '%p %s %T@\n' | sort; }
listing=$(folder)
(cd "$work/bin" && exec timeout 20 "$program") >"$work/out2" 2>"$work/err2" &
second=$!
wait_for_box "the second copy"
import -window root "$work/second-copy.png" 2>/dev/null
close_box
wait "$second"
code=$?
[ "$code" -eq 1 ] || fail "the second copy ended with $code, not 1"
[ "$(cat "$work/err2")" = "Pixelmoor is already running in the folder $bin" ] ||
    fail "the second copy said: $(cat "$work/err2")"
[ -s "$work/out2" ] && fail "the second copy printed on standard output"
[ -z "$(boxes)" ] || fail "the second copy left its message box"
[ "$(xdotool search --name '^Pixelmoor$' | wc -l)" -eq 1 ] || fail "the second copy opened a window of its own"
[ "$(md5sum "$bin/savebuf.buf")" = "$before" ] || fail "the second copy changed the first one's log"
[ "$(folder)" = "$listing" ] || fail "the second copy changed the run folder: $(diff <(echo "$listing") <(folder))"
# The first copy goes on: a save holds its whole stroke.
type_name one
click_on save
wait_until 20 test -s "$work/images/one.pik"
[ "$(tr -d '\r' <"$work/images/one.pik")" = "$painted" ] || fail "the first copy's save lost strokes"
rm "$work/images/one.pik"
pid=$first
click_on exit
ended_within "the first copy" 50
[ "$code" -eq 0 ] || fail "the first copy ended with $code"
[ -e "$bin/savebuf.buf" ] && fail "the exit button kept the log"

# ---- ends in a row, none by the exit button: each start brings back every earlier stroke
# SIGKILL after a stroke: the log reached the disk at the release.
start
stroke 300
release
kill -KILL "$pid"
ended_within "SIGKILL" 20
[ "$(records)" -ge 1 ] || fail "SIGKILL: the log on disk holds $(records) records"
check_restored "after SIGKILL" 300

# SIGTERM while the button is held: ends at once, 143, log flushed and kept.
stroke 320
kill -TERM "$pid"
# The button is still held: a program waiting for its release would never end.
ended_within "SIGTERM" 50
xdotool mouseup 1
[ "$code" -eq 143 ] || fail "SIGTERM: exit status $code, not 143"
check_restored "after SIGTERM" 300 320

# The window closed by the window manager: 0, log kept.
start_window_manager
wait_until 50 window_managed || fail "openbox did not take the window"
stroke 340
release
xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4 || fail "closed window: the window could not be activated for Alt+F4"
wait_until 100 program_ended || fail "closed window: still running; window $win $(find_window && echo "there" ||
    echo gone), active $(xdotool getactivewindow 2>&1), openbox $(kill -0 "$wm" 2>/dev/null && echo runs || echo gone) $(cat "$work/wm.log")"
ended_within "closed window" 10
[ "$code" -eq 0 ] || fail "closed window: exit status $code, not 0"
kill "$wm"
wait "$wm" 2>/dev/null
wm=""
check_restored "after a closed window" 300 320 340

# The X server goes away under the program while the button is held.
stroke 360
kill -KILL "$xvfb"
wait "$xvfb" 2>/dev/null
ended_within "lost display" 50
[ "$code" -ne 0 ] || fail "lost display: exit status 0"
start_xvfb
check_restored "after a lost display" 300 320 340 360

# ---- a save that fails: a message box says why before the window goes
rm -rf "$work/images"
click_on save
wait_for_box "a failed save"
import -window root "$work/failed-save.png" 2>/dev/null
[ -n "${PIXELMOOR_SHOTS:-}" ] && cp "$work/failed-save.png" "$work/second-copy.png" "$PIXELMOOR_SHOTS/"
# The box lies over the window, which still shows the editor.
[ "$(convert "$work/failed-save.png" -format '%[fx:w]' info:)" -gt 0 ] || fail "no screenshot"
close_box
ended_within "a failed save" 50
[ "$code" -eq 3 ] || fail "a failed save: exit status $code, not 3"
grep -q "^Runtime error 3 at " "$work/stderr" || fail "a failed save said: $(cat "$work/stderr")"
[ "$(records)" -ge 4 ] || fail "a failed save: the log was not kept"
mkdir "$work/images"

# ---- a full disk while saving (where a small file system can be mounted): the box again
full=""
if mount -t tmpfs -o size=64k tmpfs "$work/images" 2>/dev/null; then
    full=yes
    head -c 1M /dev/zero >"$work/images/filler" 2>/dev/null
    start
    type_name big
    # Enough strokes that the drawing does not fit in what is left.
    for row in 100 120 140 160 180 200 220 240; do
        xdotool mousemove --window "$win" 60 "$row" mousedown 1
        for x in $(seq 70 20 490); do xdotool mousemove --window "$win" "$x" "$row"; done
        xdotool mouseup 1
    done
    move_seen 600 300
    click_on save
    wait_for_box "a full disk"
    import -window root "$work/full-disk.png" 2>/dev/null
    [ -n "${PIXELMOOR_SHOTS:-}" ] && cp "$work/full-disk.png" "$PIXELMOOR_SHOTS/"
    close_box
    ended_within "a full disk" 50
    [ "$code" -eq 101 ] || fail "a full disk: exit status $code, not 101"
    grep -q "^Runtime error 101 at " "$work/stderr" || fail "a full disk said: $(cat "$work/stderr")"
    [ -e "$bin/tempf.buf" ] && fail "a full disk: tempf.buf was left behind"
    umount "$work/images"
fi
[ -n "$full" ] || echo "note: no tmpfs could be mounted: the full-disk part was left out"

echo "PASS: one copy per folder, with a message box; SIGKILL, SIGTERM, a closed window and a lost display in a row lose nothing; a failed save shows why"
