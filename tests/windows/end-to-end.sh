#!/bin/bash
# End-to-end tests of Lumetra.scr as a user meets it: under Wine, on a virtual
# X display, with real key presses, clicks and mouse moves.
#
#   end-to-end.sh setup | cleanup | CASE
#
# ctest runs "setup" first (a free display, a throw-away 32-bit Wine prefix),
# then the cases one at a time, then "cleanup" (wineserver and Xvfb ended).
# Environment, set by the test registration:
#   LUMETRA_E2E_DIR          state folder (display, prefix, screenshots)
#   LUMETRA_SCR              the built Lumetra.scr
#   LUMETRA_PREVIEW_PARENT   tests/windows/preview_parent.exe
#   LUMETRA_SCREEN_CHECK     tests/windows/screen_check.exe
set -u

# LUMETRA_WINDOWS_VERSION (winxp, win7, win10; win7 when unset) is the
# version that the prefix reports; each has its own state folder.
state=${LUMETRA_E2E_DIR:?}${LUMETRA_WINDOWS_VERSION:+-$LUMETRA_WINDOWS_VERSION}
scr=${LUMETRA_SCR:?}
screenWidth=800
screenHeight=600
settingsKey='HKCU\software\vorlint\zelqa\Settings'
# Wine's own fonts, from the fonts-wine package.
wineFonts=/usr/share/wine/fonts
# How long a closing input may take to end the saver.
closeLimitMs=1000

export WINEPREFIX=$state/prefix
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

nowMs() { echo $(($(date +%s%N) / 1000000)); }

useDisplay() {
    [ -f "$state/display" ] || fail "no display: the setup did not run"
    DISPLAY=$(cat "$state/display")
    export DISPLAY
}

# ---- setup and cleanup ---------------------------------------------------

freeDisplay() {
    for number in $(seq 90 140); do
        if [ ! -e "/tmp/.X$number-lock" ] && [ ! -e "/tmp/.X11-unix/X$number" ]; then
            echo "$number"
            return 0
        fi
    done
    return 1
}

setup() {
    for tool in wine wineboot wineserver Xvfb xdotool xwd convert; do
        command -v "$tool" >/dev/null || fail "$tool is not installed"
    done
    [ -f "$wineFonts/marlett.ttf" ] || fail "Wine's fonts (fonts-wine) are not installed"
    cleanup
    mkdir -p "$state"
    rm -rf "$state/prefix" "$state"/*.png "$state"/*.ppm
    local number
    number=$(freeDisplay) || fail "no free X display number"
    # The display ends by itself after a quarter of an hour should cleanup never run.
    timeout 900 Xvfb ":$number" -screen 0 "${screenWidth}x${screenHeight}x24" -br -nolisten tcp \
        >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/xvfb.pid"
    echo ":$number" >"$state/display"
    useDisplay
    local tries=0
    until xdotool getmouselocation >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ $tries -lt 100 ] || fail "Xvfb did not start on $DISPLAY"
        sleep 0.1
    done
    timeout 180 wineboot -i >"$state/wineboot.log" 2>&1 || fail "wineboot -i failed or timed out"
    winecfg -v "${LUMETRA_WINDOWS_VERSION:-win7}" >/dev/null 2>&1 || fail "winecfg -v failed"
    # Wine draws the caption's close box with a character of its Marlett font
    # (fonts-wine), which this Wine does not find in its own folder: without
    # it the box shows the letter "r".
    cp "$wineFonts/marlett.ttf" "$WINEPREFIX/drive_c/windows/Fonts/" || fail "could not install Marlett"
    # There is no window manager on the display: Wine must not wait for one to
    # hide a window (it would, two seconds each time).
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 ||
        fail "could not set up the prefix"
    # One server for the whole run; it lingers half a minute after its last client.
    wineserver -p30
    echo "display $DISPLAY, prefix $WINEPREFIX, $(wine cmd /c ver 2>/dev/null | tr -d '\r' | grep .)"
}

cleanup() {
    if [ -d "$state/prefix" ]; then
        wineserver -k >/dev/null 2>&1 || true
    fi
    if [ -f "$state/xvfb.pid" ]; then
        kill "$(cat "$state/xvfb.pid")" >/dev/null 2>&1 || true
        rm -f "$state/xvfb.pid"
    fi
    rm -f "$state/display"
}

# ---- helpers for the cases ------------------------------------------------

saverPid=
parentPid=

stopLeftovers() {
    [ -n "$saverPid" ] && kill "$saverPid" >/dev/null 2>&1
    [ -n "$parentPid" ] && kill "$parentPid" >/dev/null 2>&1
    return 0
}
trap stopLeftovers EXIT

resetSettings() {
    wine reg delete "$settingsKey" /f >/dev/null 2>&1 || true
}

setSetting() {
    wine reg add "$settingsKey" /v "$1" /t REG_DWORD /d "$2" /f >/dev/null 2>&1 || fail "reg add $1 $2"
}

startSaver() {
    wine "$scr" "$@" >/dev/null 2>&1 &
    saverPid=$!
}

isRunning() { kill -0 "$1" 2>/dev/null; }

waitForSaverWindow() {
    local deadline=$(($(nowMs) + 15000))
    until xdotool search --name '^Lumetra$' >/dev/null 2>&1; do
        isRunning "$saverPid" || fail "the saver ended before it showed its window"
        [ "$(nowMs)" -lt $deadline ] || fail "no saver window after 15 s"
        sleep 0.1
    done
}

# Waits for the saver to end; prints how long it took. Fails after limitMs.
waitForExit() {
    local limitMs=$1 start
    start=$(nowMs)
    while isRunning "$saverPid"; do
        if [ $(($(nowMs) - start)) -gt "$limitMs" ]; then
            echo "$(($(nowMs) - start))"
            return 1
        fi
        sleep 0.01
    done
    echo "$(($(nowMs) - start))"
}

expectSaverEnds() {
    local what=$1 elapsed status
    elapsed=$(waitForExit $closeLimitMs) || fail "$what: the saver still runs after $elapsed ms"
    wait "$saverPid"
    status=$?
    saverPid=
    [ $status -eq 0 ] || fail "$what: the saver ended with status $status"
    echo "$what: ended after $elapsed ms"
}

expectSaverRuns() {
    local what=$1 forMs=$2
    sleep "$(awk "BEGIN { print $forMs / 1000 }")"
    isRunning "$saverPid" || fail "$what: the saver ended"
    echo "$what: the saver still runs"
}

# Screenshot NAME: NAME.png to look at, NAME.ppm for screen_check. xwd builds
# the root's picture from the top-level windows and shows one that lies wholly
# inside another as a black rectangle (the display itself is right): good for
# the saver's windows here, which never do; the dialog driver reads warning
# boxes from the screen itself.
screenshot() {
    xwd -root -silent | convert xwd:- "$state/$1.png" || fail "screenshot $1"
    convert "$state/$1.png" "$state/$1.ppm" || fail "screenshot $1"
}

screenCheck() {
    (cd "$state" && wine "$LUMETRA_SCREEN_CHECK" "$@")
}

# Waits until the picture stops changing: the cycle has ended and the saver
# holds the figure through its completion delay.
waitForStillFigure() {
    local deadline=$(($(nowMs) + 40000)) previous= current
    while :; do
        sleep 0.5
        current=$(xwd -root -silent | md5sum)
        [ "$current" = "$previous" ] && return 0
        previous=$current
        [ "$(nowMs)" -lt $deadline ] || fail "the figure never stood still"
    done
}

centreMouse() { xdotool mousemove $((screenWidth / 2)) $((screenHeight / 2)); }

# The input names of the cases and the xdotool commands that give them.
inputCommand() {
    case $1 in
    key) echo "key space" ;;
    click) echo "click 1" ;;
    move) echo "mousemove_relative -- 20 0" ;;
    *) fail "unknown input $1" ;;
    esac
}

# ---- the cases -------------------------------------------------------------

caseFullScreenFigure() {
    resetSettings
    centreMouse
    startSaver /s
    waitForSaverWindow
    sleep 2.5
    screenshot full-screen
    screenCheck full-screen.ppm 0 0 $screenWidth $screenHeight 10 --min 500 ||
        fail "the full-screen picture is not black with a figure in the colour band (see $state/full-screen.png)"
    xdotool key space
    expectSaverEnds "key after the screenshot"
}

caseCloses() {
    local input=$1
    resetSettings
    centreMouse
    startSaver /s
    waitForSaverWindow
    sleep 1
    # shellcheck disable=SC2046
    xdotool $(inputCommand "$input")
    expectSaverEnds "$input"
}

caseJitter() {
    resetSettings
    centreMouse
    startSaver /s
    waitForSaverWindow
    sleep 1
    xdotool mousemove_relative -- 1 0
    sleep 0.3
    xdotool mousemove_relative -- 0 1
    sleep 0.3
    xdotool mousemove_relative -- -1 -1
    expectSaverRuns "moves of one pixel" 1500
    xdotool key space
    expectSaverEnds "key after the jitter"
}

# Another program's window comes to the front: the saver has lost activation.
caseClosesOnDeactivation() {
    resetSettings
    centreMouse
    startSaver /s
    waitForSaverWindow
    sleep 1
    startPreviewParent
    expectSaverEnds "another window activated"
    touch "$state/trigger"
}

caseClosesDuringDelay() {
    local input=$1 delay=${2:-30}
    resetSettings
    setSetting EndDelay "$delay"
    setSetting ImagesPerSec 1000
    centreMouse
    startSaver /s
    waitForSaverWindow
    waitForStillFigure
    isRunning "$saverPid" || fail "the saver ended by itself"
    # shellcheck disable=SC2046
    xdotool $(inputCommand "$input")
    expectSaverEnds "$input during a $delay-second completion delay"
}

casePixelPath() {
    resetSettings
    setSetting RadiusFactor 0
    centreMouse
    startSaver /s
    waitForSaverWindow
    sleep 2.5
    screenshot pixel-path
    # One pixel per step: at most the 361 of a cycle, where an object would
    # have drawn thousands.
    screenCheck pixel-path.ppm 0 0 $screenWidth $screenHeight 10 --min 30 --max 361 ||
        fail "an object size of 0 did not draw the path as pixels (see $state/pixel-path.png)"
    xdotool key space
    expectSaverEnds "key"
}

# Starts the preview's parent (with --in-process: and the saver inside it);
# sets the area's handle and the geometry of the area and the parent.
startPreviewParent() {
    rm -f "$state/trigger" "$state/parent.out"
    (cd "$state" && exec wine "$LUMETRA_PREVIEW_PARENT" trigger "$@" >"$state/parent.out" 2>/dev/null) &
    parentPid=$!
    local deadline=$(($(nowMs) + 15000))
    until [ -s "$state/parent.out" ]; do
        isRunning "$parentPid" || fail "the test parent window did not start"
        [ "$(nowMs)" -lt $deadline ] || fail "the test parent window did not start in 15 s"
        sleep 0.1
    done
    sleep 0.1
    read -r areaHandle areaLeft areaTop areaWidth areaHeight parentLeft parentTop parentWidth parentHeight \
        < <(head -n 1 "$state/parent.out" | tr -d '\r')
}

destroyPreviewParent() {
    touch "$state/trigger"
    local deadline=$(($(nowMs) + 5000))
    until grep -q destroyed "$state/parent.out"; do
        [ "$(nowMs)" -lt $deadline ] || fail "the test parent did not destroy its window"
        sleep 0.01
    done
}

# Input over the preview does not close it.
giveInputToPreview() {
    xdotool mousemove $((areaLeft + areaWidth / 2)) $((areaTop + areaHeight / 2))
    xdotool click 1
    xdotool key space
    xdotool mousemove_relative -- 40 40
}

# "Lumetra.scr /p HANDLE" in its own process, as the display settings start it.
# Wine does not draw a child window of another process's window, so the
# screenshot only shows that nothing outside the preview area changed; the
# picture inside is checked by the in-process case below.
casePreview() {
    resetSettings
    startPreviewParent
    startSaver /p "$areaHandle"
    sleep 2
    isRunning "$saverPid" || fail "the preview ended by itself"
    screenshot preview
    screenCheck preview.ppm "$areaLeft" "$areaTop" "$areaWidth" "$areaHeight" 10 --ignore-inside 1 \
        --within "$parentLeft,$parentTop,$parentWidth,$parentHeight" --around 128,128,128 --outside 0,0,0 ||
        fail "the preview changed the screen outside its area (see $state/preview.png)"
    giveInputToPreview
    expectSaverRuns "input over the preview" 1500
    destroyPreviewParent
    expectSaverEnds "the parent destroyed"
    isRunning "$parentPid" || fail "the test parent's process ended too soon to tell"
}

# The parent's process ends and leaves its windows standing: by ExitProcess
# with its windows up, or killed. The preview ends with that process.
casePreviewParentProcessEnds() {
    local how
    for how in exit kill; do
        resetSettings
        startPreviewParent --exit-with-windows-up
        startSaver /p "$areaHandle"
        sleep 2.5
        isRunning "$saverPid" || fail "$how: the preview ended by itself"
        if [ "$how" = exit ]; then
            touch "$state/trigger"
            local deadline=$(($(nowMs) + 5000))
            until grep -q exiting "$state/parent.out"; do
                [ "$(nowMs)" -lt $deadline ] || fail "exit: the test parent did not exit"
                sleep 0.01
            done
        else
            kill -KILL "$parentPid"
        fi
        wait "$parentPid" 2>/dev/null || true
        parentPid=
        expectSaverEnds "the parent's process ended ($how)"
    done
}

# The same preview, run by the saver's library on a thread of the parent's
# process, where Wine draws it: a figure inside the area, nothing outside.
casePreviewPicture() {
    resetSettings
    startPreviewParent --in-process
    sleep 2.5
    screenshot preview-in-process
    screenCheck preview-in-process.ppm "$areaLeft" "$areaTop" "$areaWidth" "$areaHeight" 10 --min 50 \
        --within "$parentLeft,$parentTop,$parentWidth,$parentHeight" --around 128,128,128 --outside 0,0,0 ||
        fail "the preview did not draw a figure inside its area only (see $state/preview-in-process.png)"
    giveInputToPreview
    sleep 1
    grep -q ended "$state/parent.out" && fail "input closed the preview"
    expectInProcessPreviewEnds "the parent destroyed"
}

# The in-process preview's parent destroyed: its thread must end within the limit.
expectInProcessPreviewEnds() {
    local what=$1 deadline elapsed
    destroyPreviewParent
    deadline=$(($(nowMs) + 40000))
    until grep -q "ended\|still running" "$state/parent.out"; do
        [ "$(nowMs)" -lt $deadline ] || fail "$what: the test parent did not report the saver's end"
        sleep 0.05
    done
    elapsed=$(sed -n 's/^ended \([0-9]*\).*/\1/p' "$state/parent.out" | tr -d '\r')
    [ -n "$elapsed" ] || fail "$what: the preview did not end"
    [ "$elapsed" -le $closeLimitMs ] || fail "$what: the preview ended $elapsed ms after its parent"
    echo "$what: the preview ended after $elapsed ms"
    wait "$parentPid"
    parentPid=
}

# The parent goes away while the preview holds its figure through a long
# completion delay: the delay handles the messages that the parent's thread
# sends, so the preview ends at once and the parent is not kept waiting.
casePreviewDuringDelay() {
    resetSettings
    setSetting EndDelay 30
    setSetting ImagesPerSec 1000
    startPreviewParent --in-process
    sleep 1
    waitForStillFigure
    screenshot preview-delay
    screenCheck preview-delay.ppm "$areaLeft" "$areaTop" "$areaWidth" "$areaHeight" 10 --min 50 ||
        fail "the preview shows no finished figure (see $state/preview-delay.png)"
    expectInProcessPreviewEnds "the parent destroyed during a 30-second completion delay"
}

caseBadCommandLines() {
    resetSettings
    local arguments start elapsed status
    # "/p 1234567" names a number that is no window; the desktop is a window
    # but no preview area.
    local desktop
    desktop=$(wine "$LUMETRA_PREVIEW_PARENT" --desktop 2>/dev/null | tr -d '\r')
    [ -n "$desktop" ] || fail "the desktop window's handle could not be read"
    for arguments in "/p" "/p abc" "/p 0" "/p 4294967296" "/p 1234567" "/p $desktop" "/l:" "/x" "/?" "/" "1234"; do
        start=$(nowMs)
        # shellcheck disable=SC2086
        timeout 20 wine "$scr" $arguments >/dev/null 2>&1
        status=$?
        elapsed=$(($(nowMs) - start))
        [ $status -ne 0 ] && [ $status -ne 124 ] || fail "\"$arguments\" ended with status $status"
        [ $elapsed -lt 5000 ] || fail "\"$arguments\" took $elapsed ms"
        echo "\"$arguments\": status $status after $elapsed ms"
    done
    xdotool search --name '^Lumetra' >/dev/null 2>&1 && fail "a saver window was left behind"
    timeout 20 wine "$scr" /a >/dev/null 2>&1 || fail "\"/a\" did not end with success"
    echo "\"/a\": success"
}

# ---- dispatch --------------------------------------------------------------

command=${1:-}
case $command in
setup) setup ;;
cleanup) cleanup ;;
*)
    useDisplay
    case $command in
    full-screen-figure) caseFullScreenFigure ;;
    closes-on-key) caseCloses key ;;
    closes-on-click) caseCloses click ;;
    closes-on-move) caseCloses move ;;
    ignores-jitter) caseJitter ;;
    closes-on-deactivation) caseClosesOnDeactivation ;;
    closes-on-key-during-delay) caseClosesDuringDelay key ;;
    closes-on-click-during-delay) caseClosesDuringDelay click ;;
    closes-on-move-during-delay) caseClosesDuringDelay move ;;
    # A stored delay of 68 years: input ends the whole delay, not one second of it.
    closes-on-key-during-endless-delay) caseClosesDuringDelay key 2147483647 ;;
    pixel-path) casePixelPath ;;
    preview) casePreview ;;
    preview-ends-during-delay) casePreviewDuringDelay ;;
    preview-ends-with-its-parent-process) casePreviewParentProcessEnds ;;
    preview-picture) casePreviewPicture ;;
    bad-command-lines) caseBadCommandLines ;;
    *) fail "unknown case \"$command\"" ;;
    esac
    ;;
esac
