#!/bin/bash
# The dialog's labels at one scale of the display: the prefix of the
# end-to-end setup is set to DPI pixels per inch (LogPixels, which Wine reads
# as its server starts), the dialog driver's "labels" case checks every
# label's text against its window, and the dialog's picture is kept as
# dialog-DPI.png in the state folder. The prefix goes back to 96 afterwards.
#
#   dialog-dpi.sh DPI
#
# Environment as for dialog-test.sh.
set -u
dpi=$1
state=${LUMETRA_E2E_DIR:?}${LUMETRA_WINDOWS_VERSION:+-$LUMETRA_WINDOWS_VERSION}
[ -f "$state/display" ] || { echo "FAILED: no display: the end-to-end setup did not run" >&2; exit 1; }
DISPLAY=$(cat "$state/display")
export DISPLAY WINEPREFIX=$state/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
desktopKey='HKCU\Control Panel\Desktop'

# Sets the prefix's pixels per inch and restarts its server, which reads them.
useDpi() {
    wine reg add "$desktopKey" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 || return 1
    wineserver -k
    timeout 30 wineserver -w
}
restore() { useDpi 96 || echo "FAILED: the prefix could not be set back to 96 DPI" >&2; }
trap restore EXIT

useDpi "$dpi" || { echo "FAILED: could not set $dpi DPI" >&2; exit 1; }
rm -f "$state/dialog-$dpi.bmp" "$state/dialog-$dpi.png"
(cd "$state" && timeout 100 wine "${LUMETRA_DIALOG_DRIVER:?}" "${LUMETRA_SCR:?}" labels "$dpi")
status=$?
[ $status -eq 124 ] && echo "FAILED: the case did not finish within 100 s"
[ $status -ne 0 ] && wine taskkill /f /im "$(basename "$LUMETRA_SCR")" >/dev/null 2>&1
[ -f "$state/dialog-$dpi.bmp" ] && convert "$state/dialog-$dpi.bmp" "$state/dialog-$dpi.png" && rm "$state/dialog-$dpi.bmp"
exit $status
