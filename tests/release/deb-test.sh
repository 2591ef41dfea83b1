#!/bin/bash
# The Debian package as a Debian user meets it: lintian first, then a real
# apt-get install on this machine, the program and XScreenSaver's link run
# (render headless, -root on a virtual display), and apt-get purge, after
# which none of its files is left. CI's machine is a throw-away one; on a
# developer's machine it installs and removes the package with sudo.
#
#   deb-test.sh DIST_DIR WORK_DIR
#
# Prints one line per check and a closing "N passed, N failed".
set -uo pipefail
dist=$(realpath "$1")
work=$(realpath -m "$2")
deb=$(ls "$dist"/lumetra_*.deb)
version=$(dpkg-deb -f "$deb" Version | sed 's/-[^-]*$//')
mkdir -p "$work"

asRoot() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
# shellcheck source=tests/release/checks.sh
. "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/checks.sh"
contains() { grep -qF -- "$2" <<<"$1"; }
litShare() { convert "$1" -fill white +opaque black -colorspace gray -format '%[fx:mean]' info:; }
between() { awk -v x="$1" -v low="$2" -v high="$3" 'BEGIN { exit !(x > low && x < high) }'; }
isInstalled() { dpkg-query -W -f='${Status}' lumetra 2>/dev/null | grep -q 'install ok installed'; }

# ---- the package as a file ---------------------------------------------------

# Every tag but the one that packaging/debian/lintian-overrides explains fails.
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.txt" 2>&1
lintianStatus=$?
check "lintian: no error, no warning ($(grep -c '^[EWI]:' "$work/lintian.txt") other tags)" test $lintianStatus -eq 0
sed 's/^/  lintian: /' "$work/lintian.txt" | grep -v 'running with root privileges'

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/lumetra ./usr/share/xscreensaver/config/lumetra.xml ./usr/share/man/man6/lumetra.6.gz \
    ./usr/share/doc/lumetra/copyright ./usr/share/doc/lumetra/changelog.gz; do
    check "the package holds $path" contains "$contents" " $path"
done
check "XScreenSaver's program is a link to the one in /usr/bin" \
    contains "$contents" "./usr/libexec/xscreensaver/lumetra -> ../../bin/lumetra"
check "Depends comes from the program's libraries" contains "$(dpkg-deb -f "$deb" Depends)" "libx11-6"

# ---- installed for real -------------------------------------------------------

if [ -e /usr/bin/lumetra ] && ! isInstalled; then
    echo "FAILED: /usr/bin/lumetra exists and is not the package's; not installing over it"
    echo "deb: $passed passed, $((failed + 1)) failed"
    exit 1
fi
isInstalled && asRoot env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq lumetra >/dev/null
asRoot env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt-install.log" 2>&1
check "apt-get install ./$(basename "$deb")" isInstalled
files=$(dpkg-query -L lumetra | while read -r path; do [ -d "$path" ] && [ ! -L "$path" ] || echo "$path"; done)

check "the binary is stripped" bash -c "! readelf -S /usr/bin/lumetra | grep -q '\.symtab'"
check "lumetra --version names $version" contains "$(lumetra --version)" "lumetra $version"
check "the man page names $version" contains "$(zcat /usr/share/man/man6/lumetra.6.gz | head -n 1)" "Lumetra $version"
lumetra render --defaults --seed 20261222 --size 320x240 --out "$work/render.png" 2>/dev/null
check "lumetra render writes a PNG" test -s "$work/render.png"
share=$(litShare "$work/render.png" 2>/dev/null || echo 0)
check "the render shows a figure on black (lit share $share)" between "$share" 0.005 0.6

# XScreenSaver's way: -root on the display, until it is told to stop.
number=
for candidate in $(seq 140 199); do
    if [ ! -e "/tmp/.X$candidate-lock" ] && [ ! -e "/tmp/.X11-unix/X$candidate" ]; then number=$candidate; break; fi
done
timeout 120 Xvfb ":$number" -screen 0 640x480x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=:$number
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
/usr/libexec/xscreensaver/lumetra -root --seed 20261222 >"$work/root.log" 2>&1 &
saver=$!
# Until its first frames show on the root window, for at most half a minute.
deadline=$((SECONDS + 30))
until xwd -root -silent | convert xwd:- "$work/root.png" && share=$(litShare "$work/root.png") &&
    between "$share" 0.001 0.6; do
    if [ $SECONDS -ge $deadline ] || ! kill -0 $saver 2>/dev/null; then break; fi
    sleep 0.1
done
share=$(litShare "$work/root.png" 2>/dev/null || echo 0)
check "/usr/libexec/xscreensaver/lumetra -root draws on the root window (lit share $share)" between "$share" 0.001 0.6
kill -TERM $saver
wait $saver
# It closes its window and display, then ends by the signal itself (128 + 15).
check "and ends by SIGTERM once it has closed its window" test $? -eq 143
kill $xvfb 2>/dev/null
wait $xvfb 2>/dev/null

asRoot env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq lumetra >"$work/apt-purge.log" 2>&1
check "apt-get purge lumetra" bash -c "! dpkg-query -W -f='\${Status}' lumetra 2>/dev/null | grep -q installed"
left=$(while read -r path; do [ -e "$path" ] || [ -L "$path" ] && echo "$path"; done <<<"$files")
check "none of its $(wc -l <<<"$files") files is left${left:+ (left: $left)}" test -z "$left"
check "nor its folders" bash -c "[ ! -e /usr/share/doc/lumetra ] && [ ! -e /usr/libexec/xscreensaver/lumetra ]"

echo "deb: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
