# Shared by the tests that drive the real window: an Xvfb display, the program's
# window and its pixels. Needs $work (a temporary folder) and a fail function.
# shellcheck shell=bash

# The centres of the program's regions (NAME_x, NAME_y), made by the build from
# the program's screen layout.
[ -r "${PIXELMOOR_LAYOUT:-}" ] || fail "PIXELMOOR_LAYOUT does not name the generated layout points"
. "$PIXELMOOR_LAYOUT"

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

# Waits for the program's window; sets $win.
wait_for_window() {
    win=""
    for _ in $(seq 100); do
        win=$(xdotool search --name '^Pixelmoor$' 2>/dev/null | head -1)
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || fail "no window"
    sleep 1
}

# Colour of the window's pixel x y as RRGGBB.
pixel() {
    import -window "$win" "$work/shot.png" 2>/dev/null
    convert "$work/shot.png" -format "%[hex:p{$1,$2}]" info: 2>/dev/null | cut -c1-6
}

# Starts PROGRAM in $work/bin (standard error to $work/stderr), waits for its
# window and clicks through the logo screen; sets $pid and $win.
start_editor() {
    (cd "$work/bin" && exec "$1") 2>"$work/stderr" &
    pid=$!
    wait_for_window
    click_on start
    for _ in $(seq 30); do [ "$(pixel 100 100)" = "CBCBCB" ] && break; sleep 0.2; done
    [ "$(pixel 100 100)" = "CBCBCB" ] || fail "the editor's canvas did not appear"
}

# A click on the name field, the name typed, Enter.
type_name() {
    click_on name
    sleep 0.3
    xdotool type --delay 50 "$1"
    xdotool key Return
    sleep 0.3
}
