#!/usr/bin/env bash
# Builds Lumetra.scr with the MinGW-w64 cross compiler and runs the Windows
# suites under Wine: the engine, settings (on the registry of a throw-away Wine
# prefix) and command-line suites, the checks of the built file, the
# end-to-end runs on a virtual display, and the cross-check of the software
# surface against GDI (docs/accuracy.md).
#   scripts/windows-tests.sh                  everything
#   scripts/windows-tests.sh -L wine          only the runs under Wine (any ctest options)
#   scripts/windows-tests.sh -L crosscheck    only the cross-check
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
cd "$root"

prefix=$root/build/windows/wineprefix
stopWine() {
    if [ -d "$prefix" ]; then
        WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
    fi
}
trap stopWine EXIT

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
size=$(stat -c %s build/windows/hosts/windows/Lumetra.scr)
echo "windows-tests: Lumetra.scr is $size bytes"
ctest --preset windows -j "$jobs" "$@"
