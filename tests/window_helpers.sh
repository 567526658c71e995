# Shared by the tests that drive the real window: an Xvfb display, the program's
# window and its pixels. Needs $work (a temporary folder) and a fail function.
# shellcheck shell=bash

# Starts Xvfb on a free display (by default 800 x 600, so the window has scale
# 1; or the size given as WIDTHxHEIGHT) and exports DISPLAY; sets $xvfb to its process.
start_xvfb() {
    : > "$work/display"
    Xvfb -displayfd 3 -screen 0 "${1:-800x600}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    DISPLAY=":$(head -1 "$work/display")"
    export DISPLAY
    for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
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
