#!/bin/bash
# The Windows installer as its users meet it, under Wine, each case in a fresh
# prefix of its own:
#   silent-32   a 32-bit prefix: /S /SETSAVER puts the zip's Lumetra.scr into
#               system32 with its Uninstall entry and makes it the screen saver;
#               a second install keeps one entry; an install over an earlier
#               version replaces the file; the quiet uninstall takes away what
#               the installer wrote, by name, and keeps the user's settings, a
#               stranger's file in the folder and a screen saver that is not
#               Lumetra; /REMOVESETTINGS removes Lumetra's settings only
#   silent-64   a 64-bit prefix (wine64): the file lands in syswow64, the entry
#               in the 32-bit view, SCRNSAVE.EXE names syswow64, and the
#               installed saver runs from there and draws; installing again
#               while it runs closes it and replaces the file; the quiet
#               uninstall takes them away
#   in-use      a 32-bit prefix: an install over an earlier version while its
#               preview runs in another program's window closes the preview
#               and replaces the file; while the file is held by a run that
#               has no saver window (the settings dialog), it exits 3010, the
#               new file waits beside the old one, the entry names the earlier
#               version, and a restart (wineboot -r) puts the new file and
#               version in place
#   pages       the installer's and the uninstaller's pages driven with xdotool
#               on a virtual display, each page waited for by its text and kept
#               as a screenshot once painted, the finish page also on its own
#
#   installer-test.sh DIST_DIR WORK_DIR [CASE...]
#
# Needs wine, wine32:i386, wine64, Xvfb, xdotool, xwd, ImageMagick, makensis,
# unzip, MinGW-w64's gcc. Prints one line per check and a closing "N passed, N failed".
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
dist=$(realpath "$1")
work=$(realpath -m "$2")
shift 2
[ $# -gt 0 ] || set -- silent-32 silent-64 in-use pages

setup=$(ls "$dist"/Lumetra-*-setup.exe)
zip=$(ls "$dist"/Lumetra-*-win32.zip)
version=$(basename "$setup" | sed 's/^Lumetra-\(.*\)-setup\.exe$/\1/')
uninstallKey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
desktopKey='HKCU\Control Panel\Desktop'
settingsKey='HKCU\software\vorlint\zelqa\Settings'

# shellcheck source=tests/release/checks.sh
. "$here/checks.sh"

mkdir -p "$work"
unzip -o -q "$zip" Lumetra.scr -d "$work/zip"
zipScr=$work/zip/Lumetra.scr

# ---- Wine ----------------------------------------------------------------

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
newPrefix() { # newPrefix NAME win32|win64
    export WINEPREFIX=$work/$1 WINEARCH=$2
    rm -rf "$WINEPREFIX"
    if [ "$2" = win64 ]; then
        # Debian's wine picks the 32-bit loader; a 64-bit prefix is made by wine64.
        timeout 180 /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
    else
        timeout 180 wineboot -i >/dev/null 2>&1
    fi
    timeout 60 wineserver -w
    # One server for the prefix's whole case, so that no call waits for one to start.
    wineserver -p
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    # The caption's close box is a character of Wine's Marlett (fonts-wine),
    # which this Wine does not find in its own folder.
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
}
drive() { echo "$WINEPREFIX/drive_c"; }
# regValue KEY NAME: the value's data, nothing when it is missing.
regValue() {
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        awk -v name="$2" '{ i = index($0, "    " name "    ") } i == 1 { sub(/^    [^ ]+    REG_[A-Z_]+    /, ""); print }'
}
regHasKey() { wine reg query "$1" >/dev/null 2>&1; }
# Runs a command line as the registry holds it ("PROGRAM" ARGUMENTS, as
# Windows starts it) and waits for the uninstaller, which goes on from a copy
# of itself, to finish.
runAndWait() {
    local program arguments
    program=$(sed -n 's/^"\([^"]*\)".*/\1/p' <<<"$1")
    arguments=$(sed 's/^"[^"]*" *//' <<<"$1")
    # shellcheck disable=SC2086 # the arguments are words
    wine "$program" $arguments >/dev/null 2>&1
    waitForUninstallerCopy
}
# NSIS's uninstaller runs on from a copy of itself in the temporary folder
# (~nsuN.tmp\Un.exe): wait until this prefix has none.
waitForUninstallerCopy() {
    local pid running
    for _ in $(seq 300); do
        running=
        for pid in $(pgrep -f '~nsu[^\\]*\.tmp'); do
            grep -qzx "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null && running=1
        done
        [ -z "$running" ] && return 0
        sleep 0.1
    done
    return 1
}
install() { wine "$setup" "$@" >/dev/null 2>&1; }
# installExitsWith STATUS ARGUMENTS...: the installer's whole exit code, as
# Windows gives it to its caller (wine's own status keeps its low 8 bits
# only), read by cmd.
installExitsWith() {
    local expected=$1 batch=$work/exit-code.bat code
    shift
    printf '@"%s" %s\r\n@echo exit code %%ERRORLEVEL%%\r\n' "$(winepath -w "$setup")" "$*" >"$batch"
    code=$(wine cmd /c "$(winepath -w "$batch")" 2>/dev/null | tr -d '\r' | sed -n 's/^exit code //p')
    echo "exit code $code"
    [ "$code" = "$expected" ]
}
# An earlier version, 1.9, installed by its own installer, with another file.
installEarlier() {
    if [ ! -f "$work/earlier/setup.exe" ]; then
        mkdir -p "$work/earlier"
        { cat "$zipScr"; echo "an earlier build"; } >"$work/earlier/Lumetra.scr"
        convert -size 164x314 xc:black "BMP3:$work/earlier/figure.bmp"
        makensis -V1 -DVERSION=1.9 -DVERSION_QUAD=1.9.0.0 "-DSCR=$work/earlier/Lumetra.scr" \
            "-DLICENSE_FILE=$root/LICENSE" "-DICON=$root/resources/lumetra.ico" \
            "-DWIZARD_BITMAP=$work/earlier/figure.bmp" "-DOUTFILE=$work/earlier/setup.exe" \
            "$root/packaging/windows/lumetra.nsi" >/dev/null
    fi
    wine "$work/earlier/setup.exe" /S >/dev/null 2>&1
}
entryCount() { wine reg query "$uninstallKey" 2>/dev/null | tr -d '\r' | grep -ci '\\Lumetra$'; }
same() { cmp -s "$1" "$2"; }
equals() { [ "$1" = "$2" ]; }
isEmpty() { [ -z "$1" ]; }
missing() { [ ! -e "$1" ]; }

# ---- a virtual display -------------------------------------------------------

xvfbPid=
startDisplay() {
    local number
    for number in $(seq 140 199); do
        if [ ! -e "/tmp/.X$number-lock" ] && [ ! -e "/tmp/.X11-unix/X$number" ]; then break; fi
    done
    timeout 900 Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfbPid=$!
    export DISPLAY=:$number
    for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && return 0; sleep 0.1; done
    echo "FAILED: Xvfb did not start on $DISPLAY" >&2
    return 1
}
stopAll() {
    [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1
    [ -n "$xvfbPid" ] && kill "$xvfbPid" >/dev/null 2>&1
    return 0
}
trap stopAll EXIT
screenshot() { xwd -root -silent | convert xwd:- "$1"; }
screenHash() { xwd -root -silent | md5sum; }
# The share of the screen that is not black.
litShare() { convert "$1" -fill white +opaque black -colorspace gray -format '%[fx:mean]' info:; }
between() { awk -v x="$1" -v low="$2" -v high="$3" 'BEGIN { exit !(x > low && x < high) }'; }
# drawsFigure FILE: the screen, kept as FILE, shows a figure on black.
drawsFigure() { screenshot "$1" && between "$(litShare "$1")" 0.001 0.5; }
waitForWindow() { # waitForWindow NAME
    for _ in $(seq 150); do
        xdotool search --name "$1" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
# The texts of a top-level window whose title starts with TITLE and whether
# all of it is painted (tests/release/window-texts.c), as Wine has them.
windowTexts() { wine "$work/window-texts.exe" "$1" 2>/dev/null | tr -d '\r'; }
# The screen as last kept or looked at: a page counts as shown once the
# screen differs from it.
shownScreen=
# waitForPage TITLE TEXT: waits until the window shows a window with TEXT
# and has nothing left to paint, then until the screen has it: other than
# shownScreen and the same on two reads in a row (Wine puts what a window
# painted on the display after the paint). That screen is then kept as
# $work/screen.xwd and becomes shownScreen. A minute at most.
waitForPage() {
    local title=$1 text=$2 deadline=$((SECONDS + 60)) texts now previous=
    until texts=$(windowTexts "$title") && grep -qxF -- "$text" <<<"$texts" &&
        [ "$(tail -n 1 <<<"$texts")" = painted ]; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
    while :; do
        # xwd fails when a window it walks goes away meanwhile: that read counts for nothing.
        if xwd -root -silent >"$work/screen.xwd" 2>/dev/null; then
            now=$(md5sum <"$work/screen.xwd")
        else
            now=
        fi
        if [ -n "$now" ] && [ "$now" != "$shownScreen" ] && [ "$now" = "$previous" ]; then
            shownScreen=$now
            return 0
        fi
        [ $SECONDS -lt $deadline ] || return 1
        previous=$now
        sleep 0.1
    done
}
# keepScreen FILE: the screen that waitForPage found, as a PNG.
keepScreen() { convert "xwd:$work/screen.xwd" "$1"; }
# pressFor TITLE TEXT KEY...: presses keys, then waits for the page they lead to.
pressFor() {
    local title=$1 text=$2
    shift 2
    xdotool key "$@" && waitForPage "$title" "$text"
}

# ---- the cases -------------------------------------------------------------------

caseSilent32() {
    unset DISPLAY
    newPrefix silent-32 win32
    local scr system32 entry
    system32=$(drive)/windows/system32
    scr=$system32/Lumetra.scr
    entry="$uninstallKey\\Lumetra"

    installEarlier
    check "32-bit: the earlier version is installed" equals "$(regValue "$entry" DisplayVersion)" 1.9

    check "32-bit: /S /SETSAVER over it exits 0" install /S /SETSAVER
    check "32-bit: system32 holds the zip's Lumetra.scr" same "$scr" "$zipScr"
    check "32-bit: no file is left beside it" missing "$scr.new"
    check "32-bit: one Uninstall entry" equals "$(entryCount)" 1
    check "32-bit: DisplayName" equals "$(regValue "$entry" DisplayName)" Lumetra
    check "32-bit: DisplayVersion is the new one" equals "$(regValue "$entry" DisplayVersion)" "$version"
    check "32-bit: Publisher" equals "$(regValue "$entry" Publisher)" "The Lumetra developers"
    check "32-bit: DisplayIcon is the installed file" equals "$(regValue "$entry" DisplayIcon)" 'C:\windows\system32\Lumetra.scr,0'
    check "32-bit: UninstallString" equals "$(regValue "$entry" UninstallString)" '"C:\Program Files\Lumetra\uninstall.exe"'
    check "32-bit: QuietUninstallString" equals "$(regValue "$entry" QuietUninstallString)" '"C:\Program Files\Lumetra\uninstall.exe" /S'
    check "32-bit: no Modify" equals "$(regValue "$entry" NoModify)" 0x1
    check "32-bit: no Repair" equals "$(regValue "$entry" NoRepair)" 0x1
    local size
    size=$(regValue "$entry" EstimatedSize)
    # Kilobytes: Lumetra.scr, the licence and the uninstaller (which carries
    # the full icon, its 256-pixel image uncompressed), each rounded up.
    local files=0 file
    for file in "$scr" "$(drive)/Program Files/Lumetra/LICENSE.txt" "$(drive)/Program Files/Lumetra/uninstall.exe"; do
        files=$((files + ($(stat -c %s "$file") + 1023) / 1024))
    done
    check "32-bit: EstimatedSize ($((size)) KB) counts the files ($files KB)" between "$((size))" $((files - 4)) $((files + 4))
    check "32-bit: the uninstaller is in Program Files\\Lumetra" test -f "$(drive)/Program Files/Lumetra/uninstall.exe"
    check "32-bit: and the licence" test -f "$(drive)/Program Files/Lumetra/LICENSE.txt"
    check "32-bit: SCRNSAVE.EXE names the installed file" equals "$(regValue "$desktopKey" SCRNSAVE.EXE)" 'C:\windows\system32\Lumetra.scr'
    check "32-bit: ScreenSaveActive is 1" equals "$(regValue "$desktopKey" ScreenSaveActive)" 1

    check "32-bit: the same version again exits 0" install /S
    check "32-bit: still one Uninstall entry" equals "$(entryCount)" 1
    check "32-bit: still the zip's Lumetra.scr" same "$scr" "$zipScr"

    # What the uninstaller must leave: the user's settings, a file that the
    # installer did not write, and (further down) a screen saver that is not this file.
    wine reg add "$settingsKey" /v EndDelay /t REG_DWORD /d 7 /f >/dev/null 2>&1
    echo "mine" >"$(drive)/Program Files/Lumetra/notes.txt"
    runAndWait "$(regValue "$entry" QuietUninstallString)"
    check "32-bit: the quiet uninstall removes Lumetra.scr" missing "$scr"
    check "32-bit: and the uninstaller" missing "$(drive)/Program Files/Lumetra/uninstall.exe"
    check "32-bit: and the licence" missing "$(drive)/Program Files/Lumetra/LICENSE.txt"
    check "32-bit: but not a file it did not write" test -f "$(drive)/Program Files/Lumetra/notes.txt"
    check "32-bit: the Uninstall entry is gone" bash -c "! WINEPREFIX='$WINEPREFIX' wine reg query '$entry'"
    check "32-bit: SCRNSAVE.EXE, which named it, is gone" isEmpty "$(regValue "$desktopKey" SCRNSAVE.EXE)"
    check "32-bit: the user's settings stay" equals "$(regValue "$settingsKey" EndDelay)" 0x7
    rm "$(drive)/Program Files/Lumetra/notes.txt"

    # The screen saver is unset only when it is this file, however it is written.
    local screensaver expectKept
    while read -r screensaver expectKept; do
        install /S
        wine reg add "$desktopKey" /v SCRNSAVE.EXE /t REG_SZ /d "$screensaver" /f >/dev/null 2>&1
        runAndWait "$(regValue "$entry" QuietUninstallString)"
        if [ "$expectKept" = kept ]; then
            check "32-bit: SCRNSAVE.EXE $screensaver stays" equals "$(regValue "$desktopKey" SCRNSAVE.EXE)" "$screensaver"
        else
            check "32-bit: SCRNSAVE.EXE $screensaver goes" isEmpty "$(regValue "$desktopKey" SCRNSAVE.EXE)"
        fi
    done <<'CASES'
C:\WINDOWS\SYSTEM32\LUMETRA.SCR gone
C:\windows\system32\ssmystify.scr kept
C:\Users\Public\Lumetra.scr kept
CASES
    check "32-bit: the folder is gone once empty" missing "$(drive)/Program Files/Lumetra"

    # /REMOVESETTINGS: Lumetra's eight values go, and nothing else in the key.
    install /S
    wine reg add "$settingsKey" /v ImagesPerSec /t REG_DWORD /d 100 /f >/dev/null 2>&1
    wine reg add "$settingsKey" /v SomeoneElses /t REG_SZ /d keep /f >/dev/null 2>&1
    runAndWait "$(regValue "$entry" QuietUninstallString) /REMOVESETTINGS"
    check "32-bit: /REMOVESETTINGS removes EndDelay" isEmpty "$(regValue "$settingsKey" EndDelay)"
    check "32-bit: and ImagesPerSec" isEmpty "$(regValue "$settingsKey" ImagesPerSec)"
    check "32-bit: but no value it does not know" equals "$(regValue "$settingsKey" SomeoneElses)" keep
    wine reg delete "$settingsKey" /v SomeoneElses /f >/dev/null 2>&1
    install /S
    runAndWait "$(regValue "$entry" QuietUninstallString) /REMOVESETTINGS"
    check "32-bit: the settings key goes once empty" bash -c "! WINEPREFIX='$WINEPREFIX' wine reg query 'HKCU\\software\\vorlint'"
    wineserver -k
}

caseSilent64() {
    # The display comes first: the prefix's desktop process starts with the
    # prefix and keeps the display it found.
    startDisplay || return
    newPrefix silent-64 win64
    local syswow64 entry wowEntry shot share
    syswow64=$(drive)/windows/syswow64
    entry="$uninstallKey\\Lumetra"
    wowEntry='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Lumetra'
    check "64-bit: /S /SETSAVER exits 0" install /S /SETSAVER
    check "64-bit: syswow64 holds the zip's Lumetra.scr" same "$syswow64/Lumetra.scr" "$zipScr"
    check "64-bit: system32 (the 64-bit folder) does not" missing "$(drive)/windows/system32/Lumetra.scr"
    check "64-bit: the entry is in the 32-bit view" equals "$(wine reg query "$wowEntry" /v DisplayName /reg:64 2>/dev/null | tr -d '\r' | awk '/DisplayName/ { print $3 }')" Lumetra
    check "64-bit: DisplayIcon names syswow64" equals "$(regValue "$entry" DisplayIcon)" 'C:\windows\SysWOW64\Lumetra.scr,0'
    check "64-bit: the uninstaller is in Program Files (x86)\\Lumetra" test -f "$(drive)/Program Files (x86)/Lumetra/uninstall.exe"
    check "64-bit: SCRNSAVE.EXE names syswow64" equals "$(regValue "$desktopKey" SCRNSAVE.EXE)" 'C:\windows\syswow64\Lumetra.scr'

    # The installed saver, started as Windows starts it.
    wine "$(regValue "$desktopKey" SCRNSAVE.EXE)" /s >/dev/null 2>&1 &
    local saver=$!
    check "64-bit: the installed saver shows its window" waitForWindow '^Lumetra$'
    shot=$work/silent-64-saver.png
    waitUntil 30 drawsFigure "$shot"
    share=$(litShare "$shot")
    check "64-bit: it draws a figure on black (lit share $share)" between "$share" 0.001 0.5
    # Installing again while it runs: the installer asks it to close, then
    # replaces the file.
    # (Another file under the name first, put in by a rename, which the running
    # saver does not notice.)
    { cat "$zipScr"; echo "an earlier build"; } >"$work/earlier.scr"
    mv "$work/earlier.scr" "$syswow64/Lumetra.scr"
    check "64-bit: installing again while the saver runs exits 0" install /S
    for _ in $(seq 50); do kill -0 $saver 2>/dev/null || break; sleep 0.1; done
    check "64-bit: the running saver was closed" bash -c "! kill -0 $saver"
    check "64-bit: and the file replaced" same "$syswow64/Lumetra.scr" "$zipScr"
    check "64-bit: one Uninstall entry still" equals "$(entryCount)" 1

    runAndWait "$(regValue "$entry" QuietUninstallString)"
    check "64-bit: the quiet uninstall removes it from syswow64" missing "$syswow64/Lumetra.scr"
    check "64-bit: and the Uninstall entry" bash -c "! WINEPREFIX='$WINEPREFIX' wine reg query '$entry'"
    check "64-bit: and the folder" missing "$(drive)/Program Files (x86)/Lumetra"
    check "64-bit: and SCRNSAVE.EXE" isEmpty "$(regValue "$desktopKey" SCRNSAVE.EXE)"
    wineserver -k
    kill "$xvfbPid" >/dev/null 2>&1
    xvfbPid=
}

# waitUntil SECONDS COMMAND...: polls COMMAND until it succeeds.
waitUntil() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}
isGone() { ! kill -0 "$1" 2>/dev/null; }

caseInUse() {
    startDisplay || return
    newPrefix in-use win32
    local scr entry runOnceKey parent parentPid saver handle dialog
    scr=$(drive)/windows/system32/Lumetra.scr
    entry="$uninstallKey\\Lumetra"
    runOnceKey='HKLM\Software\Microsoft\Windows\CurrentVersion\RunOnce'
    parent=$work/preview-parent.exe
    i686-w64-mingw32-gcc -O1 -o "$parent" "$here/preview-parent.c"

    # The screen saver settings keep a preview running while they are open.
    installEarlier
    check "in use: the earlier version is installed" equals "$(regValue "$entry" DisplayVersion)" 1.9
    wine "$parent" >"$work/parent.out" 2>/dev/null &
    parentPid=$!
    waitUntil 30 grep -q '^[0-9][0-9]*' "$work/parent.out"
    handle=$(grep -o '^[0-9][0-9]*' "$work/parent.out" | head -n 1)
    wine 'C:\windows\system32\Lumetra.scr' /p "$handle" >/dev/null 2>&1 &
    saver=$!
    check "in use: a preview runs in another program's window" waitUntil 30 grep -q "child LumetraSaverWindow" "$work/parent.out"
    check "in use: the preview's process runs" kill -0 $saver
    check "in use: installing over the running preview exits 0" install /S
    check "in use: the preview was asked to close and ended" waitUntil 10 isGone $saver
    check "in use: system32 holds the new Lumetra.scr" same "$scr" "$zipScr"
    check "in use: no file waits beside it" missing "$scr.new"
    check "in use: the entry names the new version" equals "$(regValue "$entry" DisplayVersion)" "$version"
    check "in use: nothing waits for a restart" isEmpty "$(regValue "$runOnceKey" "Lumetra version")"
    kill "$parentPid" >/dev/null 2>&1

    # A run that has no saver window to close (the settings dialog) holds the
    # file: the new one waits for the restart.
    installEarlier
    wine 'C:\windows\system32\Lumetra.scr' /c >/dev/null 2>&1 &
    dialog=$!
    waitForWindow '^Lumetra Setup'
    check "in use: installing while the file is held exits 3010" installExitsWith 3010 /S
    check "in use: the new file waits beside the old one" same "$scr.new" "$zipScr"
    check "in use: the old file stays" bash -c "! cmp -s '$scr' '$zipScr'"
    check "in use: the entry names the version still in place" equals "$(regValue "$entry" DisplayVersion)" 1.9
    check "in use: the new version waits for the restart" test -n "$(regValue "$runOnceKey" "Lumetra version")"
    kill "$dialog" >/dev/null 2>&1
    wine taskkill /f /im Lumetra.scr >/dev/null 2>&1
    waitUntil 10 isGone "$dialog"
    # A restart: Wine does the pending renames and runs RunOnce, whose
    # commands wineboot waits for, before it returns. (The prefix's server
    # stays: it is the persistent one of the case.)
    timeout 120 wineboot -r >/dev/null 2>&1
    check "in use: after the restart system32 holds the new Lumetra.scr" same "$scr" "$zipScr"
    check "in use: and nothing beside it" missing "$scr.new"
    check "in use: the entry names the new version" equals "$(regValue "$entry" DisplayVersion)" "$version"
    check "in use: RunOnce is empty of it" isEmpty "$(regValue "$runOnceKey" "Lumetra version")"
    wineserver -k
    kill "$xvfbPid" >/dev/null 2>&1
    xvfbPid=
}

casePages() {
    startDisplay || return
    newPrefix pages win32
    i686-w64-mingw32-gcc -O1 -o "$work/window-texts.exe" "$here/window-texts.c"
    local setupTitle="Lumetra $version Setup" uninstallTitle="Lumetra $version Uninstall" installer
    wine reg add "$settingsKey" /v EndDelay /t REG_DWORD /d 7 /f >/dev/null 2>&1
    shownScreen=$(screenHash)
    wine "$setup" >/dev/null 2>&1 &
    installer=$!
    check "pages: the installer shows its window" waitForWindow "^$setupTitle\$"
    xdotool search --name "^$setupTitle\$" windowfocus --sync
    check "pages: the welcome page shows" waitForPage "$setupTitle" "Welcome to $setupTitle"
    keepScreen "$work/pages-1-welcome.png"
    check "pages: Next on the welcome page" pressFor "$setupTitle" "License Agreement" Return
    keepScreen "$work/pages-2-licence.png"
    check "pages: I Agree on the licence page" pressFor "$setupTitle" "Lumetra is installed" Return
    keepScreen "$work/pages-3-finish.png"
    # The finish page alone, as docs/installer-finish.png shows it.
    convert "$work/pages-3-finish.png" -crop 503x358+260+205 +repage "$work/installer-finish.png"
    check "pages: the file is installed" same "$(drive)/windows/system32/Lumetra.scr" "$zipScr"
    xdotool key Return
    check "pages: Finish with the first box ticked, as it opens, ends the installer" waitUntil 60 isGone $installer
    check "pages: Lumetra is the screen saver" equals "$(regValue "$desktopKey" SCRNSAVE.EXE)" 'C:\windows\system32\Lumetra.scr'

    wine 'C:\Program Files\Lumetra\uninstall.exe' >/dev/null 2>&1 &
    check "pages: the uninstaller shows its window" waitForWindow "^$uninstallTitle"
    xdotool search --name "^$uninstallTitle" windowfocus --sync
    check "pages: the components page shows" waitForPage "$uninstallTitle" "Choose Components"
    keepScreen "$work/pages-4-uninstall.png"
    # The list has the focus on its first line; the second is "My Lumetra settings".
    check "pages: down to My Lumetra settings" pressFor "$uninstallTitle" "Choose Components" Down
    check "pages: tick it" pressFor "$uninstallTitle" "Choose Components" space
    keepScreen "$work/pages-5-uninstall-ticked.png"
    check "pages: Uninstall" pressFor "$uninstallTitle" "Uninstallation Complete" Return
    keepScreen "$work/pages-6-uninstalled.png"
    xdotool key Return
    check "pages: Close ends the uninstaller" waitForUninstallerCopy
    check "pages: Lumetra.scr is gone" missing "$(drive)/windows/system32/Lumetra.scr"
    check "pages: the ticked settings are gone" isEmpty "$(regValue "$settingsKey" EndDelay)"
    check "pages: SCRNSAVE.EXE is gone" isEmpty "$(regValue "$desktopKey" SCRNSAVE.EXE)"
    wineserver -k
    kill "$xvfbPid" >/dev/null 2>&1
    xvfbPid=
}

for case in "$@"; do
    case $case in
    silent-32) caseSilent32 ;;
    silent-64) caseSilent64 ;;
    in-use) caseInUse ;;
    pages) casePages ;;
    *) echo "unknown case $case" >&2; exit 2 ;;
    esac
done
echo "installer: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
