#!/bin/bash
# Lumetra.scr /s on two monitors: a nested X server (Xephyr, two screens side
# by side joined by Xinerama) inside a virtual display, in a Wine prefix of
# its own that takes its monitors from Xinerama.
#   - With no window manager (Wine's unmanaged windows) the saver's window is
#     the whole virtual screen: both monitors, as the saver asks for it.
#   - Under openbox, Wine hands the window to the window manager as a
#     full-screen window, which openbox puts on one monitor only; a pointer
#     moved over the other monitor (which no window of the saver's is under)
#     still ends the saver, and so does a key.
#
#   two-monitors.sh
#
# Environment, set by the test registration: LUMETRA_E2E_DIR (its state
# folder gets "-two-monitors" added), LUMETRA_SCR.
set -u
state=${LUMETRA_E2E_DIR:?}-two-monitors${LUMETRA_WINDOWS_VERSION:+-$LUMETRA_WINDOWS_VERSION}
scr=${LUMETRA_SCR:?}
monitorWidth=800
monitorHeight=600
closeLimitMs=1000
export WINEPREFIX=$state/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

fail() {
    echo "FAILED: $*" >&2
    exit 1
}
nowMs() { echo $(($(date +%s%N) / 1000000)); }

hostPid= nestedPid= managerPid= saverPid=
finish() {
    [ -n "$saverPid" ] && kill "$saverPid" >/dev/null 2>&1
    [ -d "$WINEPREFIX" ] && wineserver -k >/dev/null 2>&1
    [ -n "$managerPid" ] && kill "$managerPid" >/dev/null 2>&1
    [ -n "$nestedPid" ] && kill "$nestedPid" >/dev/null 2>&1
    [ -n "$hostPid" ] && kill "$hostPid" >/dev/null 2>&1
    return 0
}
trap finish EXIT

for tool in wine wineboot wineserver Xvfb Xephyr openbox xdotool xwininfo; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

freeDisplay() {
    local number
    for number in $(seq "$1" $(($1 + 40))); do
        if [ ! -e "/tmp/.X$number-lock" ] && [ ! -e "/tmp/.X11-unix/X$number" ]; then
            echo "$number"
            return 0
        fi
    done
    return 1
}
waitForDisplay() {
    local tries=0
    until DISPLAY=$1 xdotool getmouselocation >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ $tries -lt 100 ] || fail "no X server on $1"
        sleep 0.1
    done
}

mkdir -p "$state"
rm -rf "$state/prefix"
number=$(freeDisplay 200) || fail "no free X display number"
timeout 600 Xvfb ":$number" -screen 0 $((2 * monitorWidth + 100))x$((monitorHeight + 100))x24 -nolisten tcp \
    >"$state/xvfb.log" 2>&1 &
hostPid=$!
waitForDisplay ":$number"
nested=$(freeDisplay $((number + 1))) || fail "no free X display number"
DISPLAY=:$number timeout 600 Xephyr ":$nested" -screen ${monitorWidth}x$monitorHeight \
    -screen ${monitorWidth}x$monitorHeight +xinerama -nolisten tcp >"$state/xephyr.log" 2>&1 &
nestedPid=$!
waitForDisplay ":$nested"
export DISPLAY=:$nested

timeout 180 wineboot -i >"$state/wineboot.log" 2>&1 || fail "wineboot -i failed or timed out"
winecfg -v "${LUMETRA_WINDOWS_VERSION:-win7}" >/dev/null 2>&1 || fail "winecfg -v failed"
# Xephyr's RandR shows one output for both screens; its Xinerama shows the two.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f >/dev/null 2>&1 ||
    fail "could not set up the prefix"

# managed Y|N: Wine's X11 driver hands windows to a window manager, or not.
useManaged() {
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d "$1" /f >/dev/null 2>&1 ||
        fail "could not set Managed to $1"
    wineserver -k
    timeout 30 wineserver -w
    wineserver -p30
}

saverWindow() { xdotool search --name '^Lumetra$' 2>/dev/null | head -n 1; }
startSaver() {
    xdotool mousemove "$1" "$2"
    wine "$scr" /s >/dev/null 2>&1 &
    saverPid=$!
    local deadline=$(($(nowMs) + 15000))
    until [ -n "$(saverWindow)" ]; do
        kill -0 "$saverPid" 2>/dev/null || fail "the saver ended before it showed its window"
        [ "$(nowMs)" -lt $deadline ] || fail "no saver window after 15 s"
        sleep 0.1
    done
}
# Where the saver's window stands, as "X Y WIDTH HEIGHT", once it stays put.
saverGeometry() {
    local previous= now deadline=$(($(nowMs) + 5000))
    while :; do
        now=$(xwininfo -id "$(saverWindow)" 2>/dev/null |
            awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
                 /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }')
        [ -n "$previous" ] && [ "$now" = "$previous" ] && { echo "$now"; return; }
        [ "$(nowMs)" -lt $deadline ] || { echo "$now"; return; }
        previous=$now
        sleep 0.2
    done
}
expectSaverEnds() {
    local what=$1 start
    start=$(nowMs)
    while kill -0 "$saverPid" 2>/dev/null; do
        [ $(($(nowMs) - start)) -le $closeLimitMs ] || fail "$what: the saver still runs after $closeLimitMs ms"
        sleep 0.01
    done
    wait "$saverPid"
    local status=$?
    saverPid=
    [ $status -eq 0 ] || fail "$what: the saver ended with status $status"
    echo "$what: ended after $(($(nowMs) - start)) ms"
}

# ---- no window manager: the whole virtual screen ---------------------------
useManaged N
startSaver $((monitorWidth / 2)) $((monitorHeight / 2))
geometry=$(saverGeometry)
echo "no window manager: the saver's window at $geometry"
[ "$geometry" = "0 0 $((2 * monitorWidth)) $monitorHeight" ] ||
    fail "the saver's window is at $geometry, not over both monitors"
xdotool key space
expectSaverEnds "a key"

# ---- openbox ---------------------------------------------------------------
openbox >"$state/openbox.log" 2>&1 &
managerPid=$!
deadline=$(($(nowMs) + 15000))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    [ "$(nowMs)" -lt $deadline ] || fail "openbox did not start"
    sleep 0.1
done
useManaged Y
for monitor in right left; do
    if [ $monitor = right ]; then from=$((monitorWidth * 3 / 2)) to=$((monitorWidth / 2)); else from=$((monitorWidth / 2)) to=$((monitorWidth * 3 / 2)); fi
    startSaver "$from" $((monitorHeight / 2))
    echo "openbox, the pointer on the $monitor monitor: the saver's window at $(saverGeometry)"
    xdotool mousemove "$to" $((monitorHeight / 2))
    expectSaverEnds "openbox: the pointer moved from the $monitor monitor to the other"
done
# Started where the last case left the pointer: Wine's server keeps the
# position its last process saw, so a saver started after a move between its
# processes may see the pointer jump from there and end at once.
startSaver $((monitorWidth * 3 / 2)) $((monitorHeight / 2))
saverGeometry >/dev/null
xdotool key space
expectSaverEnds "openbox: a key"
