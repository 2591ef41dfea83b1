#!/bin/bash
# Lumetra.scr registers the common controls before its first window or
# dialog: its manifest asks for version 6 of them, and Windows XP makes their
# classes only for a program that registers them (DialogBox would return -1,
# and "/c" show nothing). Wine makes them on demand, so no run here could show
# the fault; what is checked is the order of the saver's own calls in Wine's
# relay trace, for the dialog ("/c") and the full-screen saver ("/s").
#
#   common-controls.sh OBJDUMP Lumetra.scr
#
# Runs on the display and in the prefix of the end-to-end setup (LUMETRA_E2E_DIR).
set -euo pipefail
objdump=$1 scr=$2
state=${LUMETRA_E2E_DIR:?}${LUMETRA_WINDOWS_VERSION:+-$LUMETRA_WINDOWS_VERSION}
[ -f "$state/display" ] || { echo "FAILED: no display: the end-to-end setup did not run" >&2; exit 1; }
DISPLAY=$(cat "$state/display")
export DISPLAY WINEPREFIX=$state/prefix WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all

saverPid=
finish() {
    [ -n "$saverPid" ] && kill "$saverPid" >/dev/null 2>&1
    wine reg delete 'HKCU\Software\Wine\Debug' /v RelayInclude /f >/dev/null 2>&1 || true
}
trap finish EXIT

imageBase=$((0x$("$objdump" -p "$scr" | awk '$1 == "ImageBase" { print $2 }')))
imageSize=$((0x$("$objdump" -p "$scr" | awk '$1 == "SizeOfImage" { print $2 }')))
wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /f \
    /d 'comctl32.InitCommonControlsEx;user32.CreateWindowExA;user32.DialogBoxParamA' >/dev/null 2>&1

# The names of the traced calls made from the saver's own image, in order.
ownCalls() {
    sed -n 's/^[0-9a-f]*:Call [a-z0-9]*\.\([A-Za-z]*\)(.*) ret=\([0-9a-f]*\).*/\1 \2/p' "$1" |
        while read -r name returnAddress; do
            address=$((0x$returnAddress))
            [ $address -ge $imageBase ] && [ $address -lt $((imageBase + imageSize)) ] && echo "$name"
        done
}

status=0
# checkRun ARGUMENT FIRST_WINDOW_CALL
checkRun() {
    local argument=$1 windowCall=$2 trace=$state/common-controls-${1#/}.relay calls
    WINEDEBUG=+relay wine "$scr" "$argument" 2>"$trace" >/dev/null &
    saverPid=$!
    local deadline=$((SECONDS + 60))
    until grep -q "^[0-9a-f]*:Call user32\.$windowCall(" "$trace"; do
        kill -0 "$saverPid" 2>/dev/null || { echo "FAILED: $argument ended before calling $windowCall" >&2; status=1; return; }
        [ $SECONDS -lt $deadline ] || { echo "FAILED: $argument: no $windowCall within 60 s" >&2; status=1; return; }
        sleep 0.2
    done
    kill "$saverPid" >/dev/null 2>&1
    wait "$saverPid" 2>/dev/null || true
    saverPid=
    calls=$(ownCalls "$trace" | uniq | tr '\n' ' ')
    case $calls in
    "InitCommonControlsEx $windowCall"*) echo "$argument: $calls" ;;
    *) echo "FAILED: $argument: the saver's calls are \"$calls\", not InitCommonControlsEx before $windowCall" >&2
       status=1 ;;
    esac
}
checkRun /c DialogBoxParamA
checkRun /s CreateWindowExA
exit $status
