# Shared by scripts/run, scripts/test and scripts/bench: installs the Debian packages that are missing.
# shellcheck shell=bash

# The format libraries' headers: the converters open the libraries at run time.
PIXELMOOR_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libx11-dev libspng-dev libturbojpeg0-dev libgif-dev libwebp-dev)
PIXELMOOR_TEST_PACKAGES=(python3-pil libgtest-dev libbenchmark-dev xvfb xauth xdotool openbox imagemagick netpbm clang libclang-rt-14-dev dpkg-dev file desktop-file-utils groff-base lintian x11-utils)
# scripts/web: the browser build (emscripten) and the page's server (node).
PIXELMOOR_WEB_PACKAGES=(cmake ninja-build emscripten nodejs)
# scripts/test: the browser tests drive Debian's Chromium with puppeteer-core from npm.
PIXELMOOR_WEB_TEST_PACKAGES=(chromium)
# Some builds of Node.js bring their own npm (and conflict with Debian's).
command -v npm >/dev/null 2>&1 || PIXELMOOR_WEB_TEST_PACKAGES+=(npm)
# scripts/bench: Google Benchmark, the tools it compares with, and GNU time for peak memory.
PIXELMOOR_BENCH_PACKAGES=(libbenchmark-dev netpbm imagemagick libvips-tools python3-pil time xvfb xauth xdotool)

install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; return 1; }
        sudo=(sudo)
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
