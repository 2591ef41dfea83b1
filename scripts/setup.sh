#!/usr/bin/env bash
# Sets up a fresh Debian machine and builds Lumetra.
#   scripts/setup.sh demo   install what is missing, build, render a figure (no display needed)
#   scripts/setup.sh test   install what is missing, build the Linux, Windows and browser builds, run
#                           every suite and, briefly, the benchmarks
set -euo pipefail

mode=${1:-}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

demo_packages=(cmake g++ make pkg-config libcli11-dev zlib1g-dev libpng-dev libx11-dev libxext-dev libx11-xcb-dev libxcb-shm0-dev
               libwayland-dev wayland-protocols)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libcairo2-dev
               g++-mingw-w64-i686-posix wine wine32:i386 fonts-wine xvfb xserver-xephyr openbox x11-apps xdotool imagemagick
               clang libclang-rt-14-dev xscreensaver strace g++-s390x-linux-gnu qemu-user
               sway grim weston wtype swayidle librust-wayland-protocols-dev mutter dbus-daemon
               nsis zip unzip dpkg-dev lintian wine64
               emscripten chromium chromium-driver python3 python3-selenium python3-numpy)

# shellcheck source=scripts/packages.sh
. "$root/scripts/packages.sh"

build_linux() {
    cmake --preset default -DBUILD_TESTING="$1" "${@:2}" >/dev/null
    cmake --build --preset default -j "$jobs"
}

case "$mode" in
demo)
    installPackages "${demo_packages[@]}"
    cd "$root"
    build_linux OFF
    mkdir -p out
    ./build/default/tool/lumetra render --defaults --seed 20261222 --object-size 20 \
        --shapes star6 --rotations clockwise --colour low --out out/lumetra.png
    echo "setup: wrote out/lumetra.png"
    ;;
test)
    installPackages "${demo_packages[@]}" "${test_packages[@]}"
    # npm, for axe-core: Debian's package, unless a node from elsewhere (which
    # brings its own npm, and conflicts with Debian's) is there already.
    command -v npm >/dev/null || installPackages npm
    cd "$root"
    build_linux ON -DLUMETRA_BENCH=ON
    ctest --preset default -j "$jobs"
    # Reliability: the native suites again under AddressSanitizer and
    # UndefinedBehaviorSanitizer (a short soak among them), then each fuzzer
    # for a bounded time.
    cmake --preset asan >/dev/null
    cmake --build --preset asan -j "$jobs"
    ctest --preset asan -j "$jobs"
    "$root/scripts/fuzz.sh" "${LUMETRA_FUZZ_SECONDS:-20}"
    # The benchmarks, briefly: that they run, not their figures (scripts/bench.sh).
    "$root/scripts/bench.sh" --quick
    if [ -x "$root/scripts/windows-tests.sh" ]; then
        "$root/scripts/windows-tests.sh"
    fi
    # The release: built, installed and removed as its users would (scripts/release-tests.sh).
    "$root/scripts/release-tests.sh"
    # The browser build: the site in headless Chromium against the native tool (scripts/web-tests.sh),
    # which checks the pages with axe-core from npm.
    "$root/scripts/web-tests.sh" --install-axe
    ;;
*)
    echo "usage: scripts/setup.sh demo|test" >&2
    exit 2
    ;;
esac
