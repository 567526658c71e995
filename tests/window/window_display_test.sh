#!/usr/bin/env bash
# The window itself under Xvfb, driven with xdotool: one part per run.
#   icon        the window's icon is the desktop entry's 48-pixel picture
#   fit         F10 switches between whole-number scale and fit, kept for the next
#               start; the system pointer shows over the bars only; clicks land
#               on the right screen pixels in both
#   fullscreen  F11 and back without a window manager, then with openbox
#   pixels      after painting with the pointer moving, what the window shows of
#               the canvas is what the program exports of its framebuffer, and
#               the same as a whole frame drawn afresh
# Usage: window_display_test.sh PART PIXELMOOR RUN_DIR CURSOR_PROBE PIK2BMP ICON_PNG
set -u
part=$1
program=$2
run_dir=$3
cursor_probe=$4
pik2bmp=$5
icon_png=$6
for tool in Xvfb xdotool xwininfo xprop import convert compare identify; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done

work=$(mktemp -d)
pid="" xvfb="" wm=""
cleanup() {
    # The program first, while its display is still there.
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/bin" "$work/images" "$work/extimgs"
cp "$run_dir"/bin/*.PIK "$work/bin/" 2>/dev/null

fail() { echo "FAIL ($part): $*"; exit 1; }
. "$(dirname "$0")/window_helpers.sh"

# The program with a settings folder of the test's own (and $renderer, when set,
# as SDL's renderer hint).
renderer=""
# launch starts it again only where the display refused its connection.
start_program() {
    kill -0 "$xvfb" 2>/dev/null || fail "Xvfb is gone before the program starts"
    XDG_CONFIG_HOME="$work/config" SDL_RENDER_DRIVER="$renderer" launch "$program"
}
# Each start here is a new session: the log a signal keeps would be restored
# onto the next start's canvas.
stop_program() {
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=""
    rm -f "$work/bin/savebuf.buf"
}
# WIDTHxHEIGHT+X+Y of the window.
geometry() {
    xwininfo -id "$win" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h "+" x "+" y }'
}
geometry_is() { [ "$(geometry)" = "$1" ]; }
# Waits until the window has the geometry WIDTHxHEIGHT+X+Y; fails with MESSAGE.
expect_geometry() {
    wait_until 50 geometry_is "$1" || fail "$2 gave $(geometry), not $1"
}
setting_is() { [ "$(cat "$work/config/pixelmoor/window" 2>/dev/null)" = "$1" ]; }
expect_setting() {
    wait_until 30 setting_is "$1" || fail "$2 (the settings file says $(cat "$work/config/pixelmoor/window" 2>&1))"
}
# The picture's place in the window: VX VY and the scale as a fraction SN/SD.
place() { vx=$1 vy=$2 sn=$3 sd=$4; }
# Window pixel of screen pixel X Y (its top-left output pixel, rounded up).
wx() { echo $((vx + ($1 * sn + sd - 1) / sd)); }
wy() { echo $((vy + ($1 * sn + sd - 1) / sd)); }
# The readout's corner of the program's screen, at the window's scale.
readout() { area $(($(wx 61) - vx)) $(($(wy 41) - vy)) "$vx" "$vy"; }
move_to() { xdotool mousemove --window "$win" "$(wx "$1")" "$(wy "$2")"; }
click_at() { move_to "$1" "$2"; xdotool click 1; }
screen_pixel() { pixel "$(wx "$1")" "$(wy "$2")"; }
# Waits until the window pixel of screen pixel X Y has colour C.
screen_pixel_is() { [ "$(screen_pixel "$1" "$2")" = "$3" ]; }
expect_screen_pixel() {
    wait_until 40 screen_pixel_is "$1" "$2" "$3" && return 0
    fail "$4: screen pixel $1,$2 is $(screen_pixel "$1" "$2"), not $3"
}
start_editor() {
    click_at 318 421   # the logo screen's button
    expect_screen_pixel 100 100 CBCBCB "the editor did not appear"
}
# Pixels of the system pointer that can be seen where the pointer is now. The
# program changes the pointer in the pass that reads the move; each check
# follows a move from where it was the other way.
pointer_shows() { [ "$("$cursor_probe")" -gt 0 ]; }
pointer_hidden() { [ "$("$cursor_probe")" -eq 0 ]; }
# A press at screen pixel X Y held until the editor has read it, then let go.
dab_at() {
    press_seen "$(wx "$1")" "$(wy "$2")"
    xdotool mouseup 1
}

case $part in
icon)
    start_xvfb
    start_program
    expected=$(convert "$icon_png" -depth 8 RGBA:- | od -An -v -tu1 -w4 |
        awk '{ printf "%s%.0f", (NR > 1 ? ", " : ""), $4 * 16777216 + $1 * 65536 + $2 * 256 + $3 }')
    side=$(identify -format %w "$icon_png")
    got=$(xprop -id "$win" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON | sed 's/^_NET_WM_ICON=//')
    [ "$got" = "$side, $side, $expected" ] || fail "the window's icon is not the desktop entry's ${side}-pixel picture"
    [ "$side" -ge 32 ] || fail "icon of only $side pixels"
    echo "PASS: the window's icon is the desktop entry's $side x $side picture"
    ;;
fit)
    start_xvfb 1366x768
    start_program
    xdotool key F11
    expect_geometry 1366x768+0+0 "full screen"
    # Whole-number scale: at 1366 x 768 only 1, centred.
    place 363 144 1 1
    start_editor
    [ "$(pixel 362 244)" = "000000" ] || fail "no bar left of the whole-scale picture"
    [ "$(pixel 1003 244)" = "000000" ] || fail "no bar right of the whole-scale picture"
    xdotool mousemove --window "$win" 100 400
    wait_until 20 pointer_shows || fail "no system pointer over the left bar"
    move_to 300 300
    wait_until 20 pointer_hidden || fail "the system pointer shows over the program's screen"
    [ ! -e "$work/config/pixelmoor/window" ] || fail "a settings file before any choice"

    # Fit: 1.6 output pixels a screen pixel, 1024 x 768 at 171, 0.
    xdotool key F10
    place 171 0 8 5
    expect_screen_pixel 100 100 CBCBCB "fit mode"
    [ "$(pixel 170 300)" = "000000" ] || fail "no bar left of the fitted picture"
    [ "$(pixel 1195 300)" = "000000" ] || fail "no bar right of the fitted picture"
    [ "$(pixel 360 300)" != "000000" ] || fail "the fitted picture does not reach x 360"
    expect_setting scale=fit "the choice was not kept"
    # A dab at screen 300, 300 lands there: the pointer is read through the same scale.
    dab_at 300 300
    move_to 200 440
    expect_screen_pixel 300 300 000000 "the pen in fit mode"
    expect_screen_pixel 301 301 000000 "the pen in fit mode"
    expect_screen_pixel 302 302 CBCBCB "the pen's 2 x 2 square in fit mode"
    xdotool mousemove --window "$win" 1250 400
    wait_until 20 pointer_shows || fail "no system pointer over the right bar in fit mode"
    move_to 500 300
    wait_until 20 pointer_hidden || fail "the system pointer shows over the fitted screen"
    import -window "$win" "$work/fit.png"

    # The next start comes up fitted.
    stop_program
    start_program
    xdotool key F11
    expect_geometry 1366x768+0+0 "full screen at the next start"
    start_editor
    # Fitted, screen pixel 100, 100 is canvas; at whole-number scale that window
    # pixel lies in the bar.
    expect_screen_pixel 100 100 CBCBCB "the next start is not fitted"
    xdotool key F10
    place 363 144 1 1
    expect_screen_pixel 100 100 CBCBCB "back to whole-number scale"
    expect_setting scale=whole "the choice of whole-number scale was not kept"
    [ -n "${PIXELMOOR_SCREENSHOT_DIR-}" ] && cp "$work/fit.png" "$PIXELMOOR_SCREENSHOT_DIR/fit.png"
    echo "PASS: F10 fit and whole-number scale, kept for the next start; system pointer over the bars only"
    ;;
fullscreen)
    start_xvfb 1024x768
    # Without a window manager, then with openbox.
    for manager in none openbox; do
        if [ "$manager" = openbox ]; then
            command -v openbox >/dev/null || { echo "SKIP: openbox missing (the part without a window manager passed)"; exit 77; }
            start_window_manager --sm-disable
        fi
        start_program
        windowed=$(geometry)
        place 0 0 1 1
        start_editor
        xdotool key F11
        expect_geometry 1024x768+0+0 "$manager: full screen"
        place 192 144 1 1
        expect_screen_pixel 100 100 CBCBCB "$manager: the picture in full screen"
        [ "$(pixel 191 300)" = "000000" ] || fail "$manager: no bar left of the picture"
        [ "$(pixel 832 300)" = "000000" ] || fail "$manager: no bar right of the picture"
        dab_at 250 250
        move_to 200 440
        expect_screen_pixel 250 250 000000 "$manager: the pen in full screen"
        expect_screen_pixel 252 252 CBCBCB "$manager: the pen's 2 x 2 square in full screen"
        xdotool key F11
        expect_geometry "$windowed" "$manager: back from full screen"
        place 0 0 1 1
        expect_screen_pixel 250 250 000000 "$manager: the dab after full screen"
        expect_screen_pixel 100 100 CBCBCB "$manager: the canvas after full screen"
        stop_program
    done
    echo "PASS: F11 full screen and back, without a window manager and with openbox"
    ;;
pixels)
    start_xvfb 1920x1080
    # The renderer the program chooses (the software one here, where OpenGL is
    # llvmpipe), then OpenGL asked for by name: rectangles into the texture and
    # whole frames drawn from it.
    for renderer in "" opengl; do
        rm -f "$work/extimgs/"*
        start_program
        place 0 0 2 1
        start_editor
        # Round brush of size 5 in colour 40, then pen: strokes with the pointer moving.
        click_at 580 222 ; click_at 610 370 ; click_at 560 60
        xdotool mousemove --window "$win" "$(wx 100)" "$(wy 100)" mousedown 1
        for i in $(seq 0 40); do move_to $((100 + i * 8)) $((100 + (i * i) % 250)); done
        xdotool mouseup 1
        click_at 580 205 ; click_at 540 370
        xdotool mousemove --window "$win" "$(wx 120)" "$(wy 380)" mousedown 1
        for i in $(seq 0 40); do move_to $((120 + i * 9)) $((380 - i * 7)); done
        xdotool mouseup 1
        for i in $(seq 0 30); do move_to $((60 + i * 13)) $((390 - i * 11)); done
        # Export the default region (the canvas) while the pointer rests on the button.
        click_at 316 433
        wait_until 100 test -s "$work/extimgs/unnamed.PIK" || fail "${renderer:-chosen} renderer: no export"
        # A move within the button, seen on the readout, comes after the pass
        # that exported has shown its frame.
        move_seen "$(wx 318)" "$(wy 435)"
        shown_readout=$(readout)
        import -window "$win" "$work/moving.png"
        (cd "$work/extimgs" && printf 'unnamed\n\n' | "$pik2bmp" >/dev/null) || fail "pik2bmp"
        size=$(identify -format %wx%h "$work/extimgs/unnamed.bmp")
        w=${size%x*} h=${size#*x}
        convert "$work/moving.png" -crop "$((w * 2))x$((h * 2))+90+90" +repage -sample 50% "$work/canvas.png"
        differ=$(compare -metric AE "$work/canvas.png" "$work/extimgs/unnamed.bmp" null: 2>&1)
        [ "$differ" = "0" ] || fail "${renderer:-chosen} renderer: $differ pixels of the canvas in the window differ from the program's export"
        # Painted pixels are among them: the export is not an empty canvas.
        colours=$(convert "$work/canvas.png" -format %k info:)
        [ "$colours" -ge 3 ] || fail "only $colours colours on the canvas: nothing was painted"
        # A whole frame drawn afresh (F10 twice) shows exactly what the pieces built.
        xdotool key F10
        expect_setting scale=fit "${renderer:-chosen} renderer: F10 to fit"
        xdotool key F10
        expect_setting scale=whole "${renderer:-chosen} renderer: F10 back"
        # The pass that reads a move after the second F10 draws the whole frame
        # first; the pointer then goes back, so only its readout and glyph are
        # drawn again, as they were.
        move_seen "$(wx 316)" "$(wy 433)"
        xdotool mousemove --window "$win" "$(wx 318)" "$(wy 435)"
        wait_until 60 readout_is "$shown_readout" || fail "the readout did not come back with the pointer"
        import -window "$win" "$work/whole.png"
        differ=$(compare -metric AE "$work/moving.png" "$work/whole.png" null: 2>&1)
        [ "$differ" = "0" ] || fail "${renderer:-chosen} renderer: $differ pixels differ between the presented pieces and a whole frame"
        stop_program
    done
    echo "PASS: the window shows the framebuffer exactly ($w x $h canvas at scale 2, pieces and whole frames, the chosen renderer and OpenGL)"
    ;;
*)
    fail "unknown part $part"
    ;;
esac
