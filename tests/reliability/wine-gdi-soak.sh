#!/bin/bash
# Runs lumetra_gdi_soak under Wine on the display and prefix of the Windows
# end-to-end suite (its setup fixture starts them): first with outlines, then
# with connect dots.
#   wine-gdi-soak.sh PROGRAM CYCLES
set -eu
state=${LUMETRA_E2E_DIR:?}${LUMETRA_WINDOWS_VERSION:+-$LUMETRA_WINDOWS_VERSION}
program=$1
cycles=$2
[ -f "$state/display" ] || { echo "no display: the end-to-end setup did not run" >&2; exit 1; }
export DISPLAY=$(cat "$state/display")
export WINEPREFIX=$state/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine "$program" "$cycles" 0
wine "$program" "$((cycles / 3))" 1
