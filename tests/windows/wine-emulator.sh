#!/bin/sh
# Runs a cross-built Windows program under Wine in a throw-away 32-bit prefix.
# Usage: wine-emulator.sh PREFIX PROGRAM [ARGUMENTS...]
# CMake uses it as the cross-compiling emulator, so ctest and the test
# discovery of the suites run every program this way. The first caller creates
# the prefix (under a lock, so parallel tests wait for it instead of racing).
set -e
prefix=$1
shift
export WINEPREFIX="$prefix"
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko installer prompts while the prefix is created.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

if [ ! -f "$prefix/.lumetra-ready" ]; then
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        if [ ! -f "$prefix/.lumetra-ready" ]; then
            timeout 180 wineboot -i >/dev/null 2>&1 || true
            timeout 60 wineserver -w || true
            [ -f "$prefix/system.reg" ] || { echo "wine-emulator: could not create $prefix" >&2; exit 1; }
            touch "$prefix/.lumetra-ready"
        fi
    ) 9>"$prefix.lock"
fi
# A fault inside the program is a Windows exception: Wine's debugger reports
# it and the run fails with a status of its own (5 for a page fault), never by
# a Linux signal. Wine itself, started by many tests at once, has been seen to
# die by SIGSEGV (status 139); that one case runs again, once, and says so.
wine "$@" && exit 0 || status=$?
if [ "$status" -eq 139 ]; then
    echo "wine-emulator: wine itself ended by SIGSEGV; running $1 again" >&2
    exec wine "$@"
fi
exit "$status"
