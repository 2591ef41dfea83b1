#!/bin/bash
# Every wait and queue mask that Lumetra.scr passes is one that Windows XP
# knows. Windows before 8 refuses a mask with a bit it does not know (MinGW's
# Windows 10 headers put QS_TOUCH and QS_POINTER into QS_ALLINPUT and QS_INPUT):
# MsgWaitForMultipleObjects and GetQueueStatus would then fail at once, every
# time, and the saver would spin. Wine accepts any mask, so the masks are read
# from Wine's relay trace of the saver's own calls: the full-screen saver runs
# a cycle at 1000 images a second (its message loop) and then waits through a
# completion delay (the delay's wait), until a key ends it.
#
#   queue-masks.sh OBJDUMP Lumetra.scr
#
# Runs on the display and in the prefix of the end-to-end setup (LUMETRA_E2E_DIR).
set -euo pipefail
objdump=$1 scr=$2
state=${LUMETRA_E2E_DIR:?}${LUMETRA_WINDOWS_VERSION:+-$LUMETRA_WINDOWS_VERSION}
[ -f "$state/display" ] || { echo "FAILED: no display: the end-to-end setup did not run" >&2; exit 1; }
DISPLAY=$(cat "$state/display")
export DISPLAY WINEPREFIX=$state/prefix WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml="
settingsKey='HKCU\software\vorlint\zelqa\Settings'
trace=$state/queue-masks.relay

# The flags of GetQueueStatus that Windows XP documents: QS_KEY to
# QS_ALLPOSTMESSAGE (0x0001-0x0100) and QS_RAWINPUT (0x0400).
xpQueueBits=$((0x05FF))

saverPid=
finish() {
    [ -n "$saverPid" ] && kill "$saverPid" >/dev/null 2>&1
    WINEDEBUG=-all wine reg delete "$settingsKey" /f >/dev/null 2>&1 || true
}
trap finish EXIT

# Only calls from the saver's own code count: their return address lies in its image.
imageBase=$((0x$("$objdump" -p "$scr" | awk '$1 == "ImageBase" { print $2 }')))
imageSize=$((0x$("$objdump" -p "$scr" | awk '$1 == "SizeOfImage" { print $2 }')))

export WINEDEBUG=-all
wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /f \
    /d 'user32.MsgWaitForMultipleObjects;user32.MsgWaitForMultipleObjectsEx;user32.GetQueueStatus;user32.PeekMessageA;user32.PeekMessageW' \
    >/dev/null 2>&1
wine reg add "$settingsKey" /v ImagesPerSec /t REG_DWORD /d 1000 /f >/dev/null 2>&1
wine reg add "$settingsKey" /v EndDelay /t REG_DWORD /d 30 /f >/dev/null 2>&1

# "NAME MASK" for each call from the saver's image.
savedCalls() {
    sed -n 's/^[0-9a-f]*:Call user32\.\([A-Za-z]*\)(\([^)]*\)) ret=\([0-9a-f]*\).*/\1 \2 \3/p' "$trace" |
        while read -r name arguments returnAddress; do
            address=$((0x$returnAddress))
            [ $address -ge $imageBase ] && [ $address -lt $((imageBase + imageSize)) ] || continue
            IFS=, read -r -a argument <<<"$arguments"
            case $name in
            MsgWaitForMultipleObjects) echo "$name ${argument[4]}" ;;
            MsgWaitForMultipleObjectsEx) echo "$name ${argument[3]}" ;;
            GetQueueStatus) echo "$name ${argument[0]}" ;;
            # PeekMessage's PM_QS_ flags are queue bits shifted up 16.
            PeekMessageA | PeekMessageW) printf '%s %08x\n' "$name" $(((0x${argument[4]} >> 16) & 0xFFFF)) ;;
            esac
        done
}

# The delay's wait looks at the queue with GetQueueStatus, then waits on it
# with MsgWaitForMultipleObjects: once the trace holds both, in that order,
# both its loops have run.
inDelaysWait() {
    sed -n '/^[0-9a-f]*:Call user32\.GetQueueStatus(/,$p' "$trace" |
        grep -q '^[0-9a-f]*:Call user32\.MsgWaitForMultipleObjects('
}
# A key goes to the window with the input focus, which Wine gives the
# saver's window as it activates it.
keyGoesToSaver() {
    local focus
    focus=$(xdotool getwindowfocus 2>/dev/null) &&
        xdotool search --onlyvisible --name '^Lumetra$' 2>/dev/null | grep -qxF "$focus"
}
# waitFor WHAT COMMAND: polls COMMAND for at most a minute while the saver runs.
waitFor() {
    local what=$1 deadline=$((SECONDS + 60))
    shift
    until "$@"; do
        kill -0 "$saverPid" 2>/dev/null || { echo "FAILED: the saver ended before $what" >&2; exit 1; }
        [ $SECONDS -lt $deadline ] || { echo "FAILED: not $what within 60 s" >&2; exit 1; }
        sleep 0.1
    done
}

WINEDEBUG=+relay wine "$scr" /s 2>"$trace" >/dev/null &
saverPid=$!
waitFor "in its completion delay's wait" inDelaysWait
waitFor "its window had the focus" keyGoesToSaver
xdotool key space
for _ in $(seq 100); do kill -0 "$saverPid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$saverPid" 2>/dev/null && { echo "FAILED: the saver did not end on a key" >&2; exit 1; }
wait "$saverPid" || true
saverPid=

calls=$(savedCalls | sort -u)
status=0
for name in MsgWaitForMultipleObjects GetQueueStatus; do
    grep -q "^$name " <<<"$calls" || { echo "FAILED: the trace holds no call of $name from the saver" >&2; status=1; }
done
while read -r name mask; do
    if [ $((0x$mask & ~xpQueueBits)) -ne 0 ]; then
        printf 'FAILED: %s with mask 0x%s: bits 0x%04x are unknown to Windows XP\n' \
            "$name" "$mask" $((0x$mask & ~xpQueueBits)) >&2
        status=1
    else
        echo "$name 0x$mask"
    fi
done <<<"$calls"
exit $status
