# Shared by the tests that drive the real window: an Xvfb display, the program's
# window and its pixels. Needs $work (a temporary folder) and a fail function.
# shellcheck shell=bash

# The centres of the program's regions (NAME_x, NAME_y) and their strict bounds
# (NAME_x1, NAME_x2, NAME_y1, NAME_y2), made by the build from
# the program's screen layout.
[ -r "${PIXELMOOR_LAYOUT:-}" ] || fail "PIXELMOOR_LAYOUT does not name the generated layout points"
. "$PIXELMOOR_LAYOUT"

# A sanitizer build runs several times slower: its tests set
# PIXELMOOR_TEST_SLOWDOWN, and every limit of wait_until is multiplied by it.
slowdown=${PIXELMOOR_TEST_SLOWDOWN:-1}

# Runs COMMAND every tenth of a second until it succeeds, for at most TENTHS
# tenths (times the slowdown); the status is that of its last run.
wait_until() {
    local tenths=$(($1 * slowdown)) i
    shift
    for ((i = 1; i < tenths; ++i)); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# Sleeps TENTHS tenths of a second, times the slowdown: only where nothing shows
# that the program has got so far.
pause() {
    local t=$(($1 * slowdown))
    sleep "$((t / 10)).$((t % 10))"
}

# xdotool and import open an X connection of their own each time, and on a busy
# machine the server now and then refuses one at once. Only that refusal is
# tried again; any other failure is the command's answer.
retry_refused() {
    local refusal=$1 err="$work/refused.$BASHPID" try code
    shift
    for try in 1 2 3 4 5; do
        command "$@" 2>"$err" && code=0 || code=$?
        [ "$code" -ne 0 ] && grep -q "$refusal" "$err" || break
        sleep 0.2
    done
    cat "$err" >&2
    rm -f "$err"
    return "$code"
}
xdotool() { retry_refused "Can't open display" xdotool "$@"; }
import() { retry_refused "unable to open X server" import "$@"; }

# Moves to the centre of a region (start, name, new, save, open, export, import,
# exit, tile16, tile32, tile48, tilemode, pointer, pen, palette) and clicks.
click_on() {
    local x="${1}_x" y="${1}_y"
    xdotool mousemove --window "$win" "${!x}" "${!y}" click 1
}

# Starts Xvfb on a free display (by default 800 x 600, so the window has scale
# 1; or the size given as WIDTHxHEIGHT) and exports DISPLAY; sets $xvfb to its process.
# The display numbers tried start at a place of their own for each run (from
# PIXELMOOR_TEST_DISPLAY when set, else somewhere in 1000 to 8999, above the
# numbers people pick by hand), so that test runs side by side on one machine do
# not crowd the same few numbers; a number that is taken makes Xvfb end, and the
# next is tried.
start_xvfb() {
    local n tries
    n=${PIXELMOOR_TEST_DISPLAY:-$((1000 + ($$ * 7 + RANDOM) % 8000))}
    for tries in $(seq 40); do
        : > "$work/display"
        Xvfb ":$n" -displayfd 3 -screen 0 "${1:-800x600}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
        xvfb=$!
        for _ in $(seq 100); do
            [ -s "$work/display" ] && break
            kill -0 "$xvfb" 2>/dev/null || break
            sleep 0.05
        done
        if [ -s "$work/display" ]; then
            DISPLAY=":$(head -1 "$work/display")"
            export DISPLAY
            for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && return 0; sleep 0.1; done
        fi
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
        n=$((n + 1))
    done
    fail "Xvfb did not start on any of 40 display numbers"
}

find_window() {
    win=$(xdotool search --name '^Pixelmoor$' 2>/dev/null | head -1)
    [ -n "$win" ]
}
# Something other than black in the window: the program has shown a frame.
window_drawn() {
    import -window "$win" "$work/shot.png" 2>/dev/null &&
        [ "$(convert "$work/shot.png" -format '%[max]' info: 2>/dev/null)" != 0 ]
}

# Waits for the program's window and its first frame; sets $win.
wait_for_window() {
    win=""
    wait_until 100 find_window || fail "no window"
    wait_until 50 window_drawn || fail "the window shows no frame"
}

# Colour of the window's pixel x y as RRGGBB.
pixel() {
    import -window "$win" "$work/shot.png" 2>/dev/null
    convert "$work/shot.png" -format "%[hex:p{$1,$2}]" info: 2>/dev/null | cut -c1-6
}
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
# Waits until the window's pixel X Y is RRGGBB; fails with MESSAGE if it does not come.
wait_for_pixel() {
    wait_until 60 pixel_is "$1" "$2" "$3" || fail "$4 (pixel $1,$2 is $(pixel "$1" "$2"), not $3)"
}

program_ended() { ! kill -0 "$pid" 2>/dev/null; }
window_or_end() { program_ended || find_window; }

# Starts PROGRAM in $work/bin (standard error to $work/stderr) and waits for its
# window; sets $pid and $win. A program that ended before its window because
# the server refused its connection, while the server still answers, is started
# again; any other end fails.
launch() {
    local try code
    for try in 1 2 3; do
        (cd "$work/bin" && exec "$1") 2>"$work/stderr" &
        pid=$!
        wait_until 100 window_or_end
        if ! program_ended; then
            wait_for_window
            return 0
        fi
        wait "$pid" && code=0 || code=$?
        pid=""
        grep -q "no graphical display" "$work/stderr" && command xdotool getmouselocation >/dev/null 2>&1 ||
            fail "the program ended with $code before its window: $(cat "$work/stderr")"
        echo "the display refused the program's connection (try $try); starting it again"
    done
    fail "the display refused the program's connection $try times"
}

# Starts PROGRAM as launch does and clicks through the logo screen.
start_editor() {
    launch "$1"
    click_on start
    wait_for_pixel 100 100 CBCBCB "the editor's canvas did not appear"
}

# Waits until openbox has handled every event sent to it so far: it answers a
# change of the number of desktops (the one added is empty) by setting the
# root's property, after the events queued before the request.
desktop_count() { xprop -root _NET_NUMBER_OF_DESKTOPS 2>/dev/null | sed -n 's/.* = \([0-9]*\)$/\1/p'; }
desktops_are() { [ "$(desktop_count)" = "$1" ]; }
# openbox names the display its own before it sets the number of desktops.
desktops_known() { [ -n "$(desktop_count)" ]; }
window_manager_caught_up() {
    local n
    wait_until 50 desktops_known || fail "openbox sets no number of desktops"
    n=$(desktop_count)
    xdotool set_num_desktops $((n + 1))
    wait_until 50 desktops_are $((n + 1)) || fail "openbox did not answer a change of the number of desktops"
    xdotool set_num_desktops "$n"
    wait_until 50 desktops_are "$n" || fail "openbox did not answer a change of the number of desktops"
}

# Starts openbox and waits until it has taken over the display and reads the
# keys; sets $wm. An openbox that ended before that (the server refused it) is
# started again.
window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wm_up_or_gone() { window_manager_running || ! kill -0 "$wm" 2>/dev/null; }
start_window_manager() {
    local try
    for try in 1 2 3; do
        openbox "$@" >"$work/wm.log" 2>&1 &
        wm=$!
        wait_until 200 wm_up_or_gone
        if window_manager_running; then
            # The first key of xdotool's keyboard that openbox sees changes the
            # keyboard it knows, and it takes its key bindings off and on again;
            # a key that comes meanwhile passes them by (Alt+F4 would reach the
            # program). So a key of no meaning goes first, and the change is over
            # once openbox has answered a request sent after it.
            wait_until 50 desktops_known || fail "openbox sets no number of desktops"
            xdotool key shift
            window_manager_caught_up
            return 0
        fi
        kill -0 "$wm" 2>/dev/null && fail "openbox runs but did not take over the display: $(cat "$work/wm.log")"
        wait "$wm" 2>/dev/null
        echo "openbox ended before it took over the display (try $try): $(cat "$work/wm.log")"
    done
    fail "openbox did not start"
}
# Waits until the window manager manages the window ($win).
window_managed() { xprop -id "$win" WM_STATE 2>/dev/null | grep -q 'window state: Normal'; }

# A digest of a rectangle of the window: W H X Y.
area() {
    import -window "$win" "$work/area.png" 2>/dev/null
    convert "$work/area.png" -crop "$1x$2+$3+$4" +repage rgb:- | md5sum
}
# The readout at the top left shows the pointer's place each pass of the editor.
readout() { area 61 41 0 0; }
readout_is() { [ "$(readout)" = "$1" ]; }
readout_is_not() { [ "$(readout)" != "$1" ]; }
# Moves the pointer to X Y (another place than it has) and waits until the
# readout changes: the editor runs its passes and has read every event sent
# before the move.
move_seen() {
    local before
    before=$(readout)
    xdotool mousemove --window "$win" "$1" "$2"
    wait_until 60 readout_is_not "$before" || fail "the readout did not follow the pointer to $1,$2"
}

# Moves to X Y on the canvas and presses the left button there; returns once
# the editor has read the press. While the pointer rests the readout stays as it
# is; the pass that reads a press on the canvas draws it anew, with the colour
# under the pointer.
press_seen() {
    local before
    move_seen "$1" "$2"
    before=$(readout)
    xdotool mousedown 1
    wait_until 60 readout_is_not "$before" || fail "the press at $1,$2 did not paint there"
}

# Clicks on a region as click_on does and waits until the editor has read the
# click there: the pointer then moves a little, staying on the region, and the
# readout shows the move. (A move right after a quick click may come in the
# pass that reads the click, which then counts where the pointer is.)
click_seen() {
    local x="${1}_x" y="${1}_y"
    click_on "$1"
    move_seen $((${!x} + 3)) $((${!y} + 3))
}

# The name entry clears the name field as it starts (the field shows the file
# name, or "unnamed", at any other time).
name_field_clear() {
    import -window "$win" "$work/field.png" 2>/dev/null
    [ "$(convert "$work/field.png" -crop "$((name_x2 - name_x1 - 1))x$((name_y2 - name_y1 - 1))+$((name_x1 + 1))+$((name_y1 + 1))" \
        -format '%k' info: 2>/dev/null)" = 1 ]
}
start_name_entry() {
    click_on name
    wait_until 60 name_field_clear || fail "the name entry did not start"
}
# A click on the name field, the name typed, Enter; returns once the editor's
# passes go on, the pointer moved to X Y (by default 600 300, a bare part of
# the right panel).
type_name() {
    start_name_entry
    xdotool type --delay 50 "$1"
    xdotool key Return
    move_seen "${2:-600}" "${3:-300}"
}
