#!/usr/bin/env bash
# The install of the live saver, as the README's recipe makes it, into a
# throw-away prefix: the stripped program, the man page, the settings
# description, and XScreenSaver's folder of savers holding a relative link to
# the program; the manifest lists all of it, so that the README's uninstall
# removes everything.
#   install-test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install-test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/usr" --strip >"$work/log" 2>&1 || { cat "$work/log"; fail "install failed"; }
program=$work/usr/bin/lumetra
[ -x "$program" ] || fail "no bin/lumetra"
readelf -S "$program" | grep -q "\.symtab" && fail "bin/lumetra is not stripped"
[ -f "$work/usr/share/man/man6/lumetra.6" ] || fail "no man page"
[ -f "$work/usr/share/xscreensaver/config/lumetra.xml" ] || fail "no settings description"
link=$work/usr/libexec/xscreensaver/lumetra
[ -L "$link" ] || fail "libexec/xscreensaver/lumetra is not a link"
[ "$(readlink "$link")" = "../../bin/lumetra" ] || fail "the link is $(readlink "$link"), not ../../bin/lumetra"
"$link" --version | grep -q '^lumetra ' || fail "the link does not run the program"

# The uninstall of the README, over the manifest of this install.
manifest=$build/install_manifest.txt
grep -qx "$link" "$manifest" || fail "the link is not in the manifest"
xargs -d '\n' -a "$manifest" rm -f --
left=$(find "$work/usr" -type f -o -type l)
[ -z "$left" ] || fail "left after the uninstall: $left"
echo "install-test: ok"
