#!/usr/bin/env bash
# The paint program's CPU in a real window under Xvfb: the editor while xdotool
# moves the pointer over the canvas, and at rest. One screen size per scale:
# 800 x 600 gives the window scale 1, 1920 x 1080 scale 2.
# Prints one Markdown table row per scale: percent of one core, moving and idle.
# Usage: window_bench.sh PIXELMOOR RUN_BIN_DIR [SECONDS]
#   MOVE_PAUSE=S  pause between two pointer moves (default 0.01; 0: as fast as xdotool goes)
set -u
program=$(readlink -f "$1")
run_bin=$2
seconds=${3:-5}
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "window benchmark skipped: $tool missing" >&2; exit 0; }
done

work=$(mktemp -d)
pid="" xvfb=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "window benchmark: $*" >&2; exit 1; }
hz=$(getconf CLK_TCK)

# CPU ticks (user + system) of the process so far.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# met VALUE LIMIT [strict]: whether VALUE is at most LIMIT (below it with strict).
met() { awk -v v="$1" -v limit="$2" -v strict="${3-}" 'BEGIN { ok = strict ? v < limit : v <= limit; print ok ? "met" : "**missed**" }'; }
percent() { awk -v t="$1" -v s="$2" -v hz="$hz" 'BEGIN { printf "%.1f", 100 * t / hz / s }'; }

run_scale() {
    local screen=$1 scale=$2
    mkdir -p "$work/bin" "$work/images" "$work/extimgs"
    cp "$run_bin"/*.PIK "$work/bin/"
    : > "$work/display"
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(head -1 "$work/display")"
    # The settings of the user running the benchmark stay out of it.
    (cd "$work/bin" && XDG_CONFIG_HOME="$work/config" exec "$program") &
    pid=$!
    local win=""
    for _ in $(seq 100); do
        win=$(xdotool search --name '^Pixelmoor$' 2>/dev/null | head -1)
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || fail "no window"
    sleep 1
    xdotool mousemove --window "$win" $((318 * scale)) $((421 * scale)) click 1
    sleep 1.5
    # Moving: a circle of 60 steps round the canvas centre.
    local t0 t1 i0 i1 end step x y
    t0=$(ticks "$pid")
    end=$((SECONDS + seconds))
    step=0
    while [ $SECONDS -lt $end ]; do
        x=$(awk -v s="$step" -v k="$scale" 'BEGIN { printf "%d", k * (275 + 150 * cos(s * 0.1047)) }')
        y=$(awk -v s="$step" -v k="$scale" 'BEGIN { printf "%d", k * (225 + 120 * sin(s * 0.1047)) }')
        xdotool mousemove --window "$win" "$x" "$y"
        sleep "${MOVE_PAUSE:-0.01}"
        step=$((step + 1))
    done
    t1=$(ticks "$pid")
    sleep 1
    i0=$(ticks "$pid")
    sleep "$seconds"
    i1=$(ticks "$pid")
    local threads rss
    threads=$(awk '/^Threads:/ { print $2 }' "/proc/$pid/status")
    rss=$(awk '/^VmRSS:/ { printf "%d", $2 / 1024 }' "/proc/$pid/status")
    local moving idle
    moving=$(percent $((t1 - t0)) "$seconds")
    idle=$(percent $((i1 - i0)) "$seconds")
    echo "| ${scale} × (${screen/x/ × }) | $moving % | $idle % | $step | $threads | $rss MB | $(met "$moving" 10) | $(met "$idle" 2 strict) |"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=""
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    xvfb=""
    rm -rf "$work/bin" "$work/images" "$work/extimgs" "$work/config"
}

echo "| Window scale | CPU, pointer moving | CPU, idle | Moves | Threads | Resident | Moving ≤ 10 % | Idle < 2 % |"
echo "|---|---:|---:|---:|---:|---:|---|---|"
run_scale 800x600 1
run_scale 1920x1080 2
