#!/bin/bash
# One case of the configuration dialog's driver (dialog_driver.cpp), on the
# virtual display and in the throw-away Wine prefix of the end-to-end setup.
#
#   dialog-test.sh CASE
#
# Environment, set by the test registration:
#   LUMETRA_E2E_DIR         state folder of the end-to-end setup
#   LUMETRA_SCR             the built Lumetra.scr
#   LUMETRA_DIALOG_DRIVER   tests/windows/dialog_driver.exe
set -u
state=${LUMETRA_E2E_DIR:?}${LUMETRA_WINDOWS_VERSION:+-$LUMETRA_WINDOWS_VERSION}
[ -f "$state/display" ] || { echo "FAILED: no display: the end-to-end setup did not run" >&2; exit 1; }
DISPLAY=$(cat "$state/display")
export DISPLAY
export WINEPREFIX=$state/prefix
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
timeout 100 wine "${LUMETRA_DIALOG_DRIVER:?}" "${LUMETRA_SCR:?}" "$1"
status=$?
[ $status -eq 124 ] && echo "FAILED: the case did not finish within 100 s"
# A dialog left behind by a failed case would stand in the way of the next one.
[ $status -ne 0 ] && wine taskkill /f /im "$(basename "$LUMETRA_SCR")" >/dev/null 2>&1
exit $status
