#!/bin/bash
# What Lumetra.scr promises about itself as a file, read from its PE headers
# with objdump:
#   check-windows-file.sh imports OBJDUMP FILE IMPORTS_LIST
#       every imported function is in IMPORTS_LIST (imports.txt), whose oldest
#       Windows for each is 2000 or XP (for comctl32.dll, a DLL version of at
#       most 6.0); InitCommonControlsEx is among them
#   check-windows-file.sh header OBJDUMP FILE
#       the OS and subsystem versions admit Windows XP (5.1)
#   check-windows-file.sh no-build-traces OBJDUMP FILE DIR...
#       no link time in the header and none of the folders DIR... in the bytes,
#       so that the same sources build the same file anywhere
set -euo pipefail
mode=$1 objdump=$2 file=$3
shift 3
status=0
fail() {
    echo "FAILED: $*" >&2
    status=1
}

headers=$("$objdump" -p "$file")
headerField() {
    awk -v field="$1" '$1 == field && !seen { print $2; seen = 1 }' <<<"$headers"
}

case $mode in
imports)
    list=$1
    # "dll function" for every import, the DLL's name in lower case.
    imported=$(awk '
        /^[[:space:]]*DLL Name:/ { dll = tolower($3); next }
        /^[[:space:]]*$/ || /^[^\t]/ { dll = "" }
        dll != "" && /^\t[0-9a-f]+\t/ {
            if (NF == 3) print dll, $3; else print dll, "(by ordinal " $2 ")"
        }' <<<"$headers")
    [ -n "$imported" ] || fail "no imports found in $file"
    # A row is old enough when its Windows is 2000 or XP, or, for comctl32.dll,
    # its DLL version is 6.0 or lower.
    oldEnough='function oldEnough(dll, oldest,   v) {
            if (tolower(dll) == "comctl32.dll") { v = split(oldest, p, "."); return v == 2 && p[1] + 0 <= 5 || (p[1] == 6 && p[2] == 0) }
            return oldest == "2000" || oldest == "XP"
        }'
    allowed=$(awk "$oldEnough"' !/^#/ && NF >= 3 && oldEnough($1, $3) { print tolower($1), $2 }' "$list")
    newer=$(awk "$oldEnough"' !/^#/ && NF >= 3 && !oldEnough($1, $3) { print $1, $2, $3 }' "$list")
    [ -z "$newer" ] || fail "imports.txt lists functions newer than Windows XP: $newer"
    while read -r dll function; do
        if ! grep -qxF "$dll $function" <<<"$allowed"; then
            fail "$file imports $dll $function, which is not in $(basename "$list")"
        fi
    done <<<"$imported"
    # Windows XP makes the manifest's version 6 controls only for a program
    # that registers them.
    grep -qxF "comctl32.dll InitCommonControlsEx" <<<"$imported" ||
        fail "$file does not import comctl32.dll InitCommonControlsEx"
    echo "$(wc -l <<<"$imported") imports, all in $(basename "$list")"
    ;;
header)
    for field in MajorOSystemVersion MajorSubsystemVersion; do
        major=$(headerField "$field")
        minor=$(headerField "${field/Major/Minor}")
        [ -n "$major" ] && [ -n "$minor" ] || { fail "no $field in the header"; continue; }
        echo "$field.${field/Major/Minor}: $major.$minor"
        # Windows refuses to start a program whose header asks for a newer one.
        if [ "$major" -gt 5 ] || { [ "$major" -eq 5 ] && [ "$minor" -gt 1 ]; }; then
            fail "$field $major.$minor is newer than Windows XP (5.1)"
        fi
    done
    ;;
no-build-traces)
    stamp=$(sed -n 's/^Time\/Date[[:space:]]*//p' <<<"$headers")
    case $stamp in
    *1970*) echo "no link time in the header" ;;
    *) fail "the header carries a link time: $stamp" ;;
    esac
    for dir in "$@"; do
        if strings -a "$file" | grep -qF "$dir" || strings -a -el "$file" | grep -qF "$dir"; then
            fail "$file holds the path $dir"
        fi
    done
    ;;
*)
    echo "usage: check-windows-file.sh imports|header|no-build-traces OBJDUMP FILE ..." >&2
    exit 2
    ;;
esac
exit $status
