#!/usr/bin/env bash
# Runs the end-to-end saver and dialog suites of Lumetra.scr under Wine again
# with the prefix set to each Windows version it claims (winecfg -v), each in
# its own prefix and state folder (scripts/windows-tests.sh runs them once, as
# Windows 7).
#   scripts/windows-versions.sh                  Windows XP and Windows 10
#   scripts/windows-versions.sh winxp win7 win10 the versions named
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)
# Nothing to do when scripts/windows-tests.sh has built it all already.
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" >/dev/null
[ $# -gt 0 ] || set -- winxp win10
status=0
for version in "$@"; do
    echo "windows-versions: the end-to-end and dialog suites with the prefix set to $version"
    LUMETRA_WINDOWS_VERSION=$version ctest --preset windows -L 'end-to-end|dialog' || status=1
done
exit $status
