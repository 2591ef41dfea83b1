#!/usr/bin/env bash
# Makes the Debian package from the install tree of a Release build (what
# `cmake --install --strip` put under DESTDIR, with the prefix /usr):
#   build-deb.sh INSTALL_TREE VERSION OUT_DIR
# writes OUT_DIR/lumetra_VERSION-1_ARCH.deb. Every file's time is
# SOURCE_DATE_EPOCH, so the same tree gives the same bytes.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
tree=$1 version=$2 out=$3
epoch=${SOURCE_DATE_EPOCH:?set SOURCE_DATE_EPOCH}
debianVersion=$version-1
architecture=$(dpkg --print-architecture)
# No mailing list or tracker exists yet; lintian wants an address of this form.
maintainer="The Lumetra developers <developers@lumetra.invalid>"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
package=$work/lumetra
mkdir -p "$package"
cp -a "$tree/." "$package/"

[ -x "$package/usr/bin/lumetra" ] || { echo "build-deb: no usr/bin/lumetra in $tree" >&2; exit 1; }
# cmake --install --strip has taken the symbols; the compiler's notes go too, as dh_strip does.
strip --remove-section=.comment --remove-section=.note "$package/usr/bin/lumetra"
# XScreenSaver runs its savers from its own folder: the same program, by a link.
rm -f "$package/usr/libexec/xscreensaver/lumetra"
mkdir -p "$package/usr/libexec/xscreensaver"
ln -s ../../bin/lumetra "$package/usr/libexec/xscreensaver/lumetra"
gzip -9n "$package/usr/share/man/man6/lumetra.6"

doc=$package/usr/share/doc/lumetra
mkdir -p "$doc"
cp "$here/copyright" "$doc/copyright"
gzip -9n <"$root/CHANGELOG.md" >"$doc/changelog.gz"
sed -e "s/@DEBIAN_VERSION@/$debianVersion/" -e "s/@VERSION@/$version/" -e "s/@MAINTAINER@/$maintainer/" \
    -e "s/@DATE@/$(date -u -R -d "@$epoch")/" "$here/changelog.in" | gzip -9n >"$doc/changelog.Debian.gz"

# lintian's one warning about this package, explained where it reads it.
mkdir -p "$package/usr/share/lintian/overrides"
cp "$here/lintian-overrides" "$package/usr/share/lintian/overrides/lumetra"

find "$package" -type d -exec chmod 0755 {} +
find "$package" -type f -exec chmod 0644 {} +
chmod 0755 "$package/usr/bin/lumetra"

# Depends: the libraries the program links, as dpkg-shlibdeps reads them
# (it wants a source package's debian/control beside it).
mkdir -p "$work/debian"
printf 'Source: lumetra\n\nPackage: lumetra\nArchitecture: any\n' >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O -elumetra/usr/bin/lumetra 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "build-deb: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

mkdir -p "$package/DEBIAN"
(cd "$package" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$package/DEBIAN/md5sums"
installedSize=$(du -sk --exclude=DEBIAN "$package" | cut -f1)
sed -e "s/@DEBIAN_VERSION@/$debianVersion/" -e "s/@ARCHITECTURE@/$architecture/" \
    -e "s/@MAINTAINER@/$maintainer/" -e "s/@INSTALLED_SIZE@/$installedSize/" -e "s/@DEPENDS@/$depends/" \
    "$here/control.in" >"$package/DEBIAN/control"
chmod 0644 "$package/DEBIAN/control" "$package/DEBIAN/md5sums"
find "$package" -exec touch -h -d "@$epoch" {} +

mkdir -p "$out"
deb=$out/lumetra_${debianVersion}_${architecture}.deb
dpkg-deb --root-owner-group -Zxz --build "$package" "$deb" >/dev/null
echo "$deb"
