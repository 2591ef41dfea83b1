#!/usr/bin/env bash
# Builds a release of Lumetra from the committed sources and writes dist/:
#   Lumetra-VERSION-setup.exe      the Windows installer (NSIS)
#   Lumetra-VERSION-win32.zip      Lumetra.scr, README.txt, LICENSE
#   lumetra_VERSION-1_ARCH.deb     the Debian package
#   lumetra-VERSION.tar.gz         the sources, as git archive makes them
#   SHA256SUMS                     of the four
# VERSION is project(VERSION ...) of CMakeLists.txt. Every time stamp is the
# last commit's (SOURCE_DATE_EPOCH), so the same commit gives the same zip,
# .deb and source archive.
#   scripts/release.sh [--build-dir DIR] [--dist DIR] [--allow-changes]
# The build folder defaults to build/release, dist/ to dist. The working tree
# must be clean: the source archive is the commit, and the packages must be
# built from exactly it. --allow-changes builds the packages from a working
# tree with changes all the same (to try them; that is no release), with a
# warning.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
build=$root/build/release
dist=$root/dist
allowChanges=
while [ $# -gt 0 ]; do
    case $1 in
    --build-dir) build=$(realpath -m "$2"); shift 2 ;;
    --dist) dist=$(realpath -m "$2"); shift 2 ;;
    --allow-changes) allowChanges=1; shift ;;
    *) echo "usage: scripts/release.sh [--build-dir DIR] [--dist DIR] [--allow-changes]" >&2; exit 2 ;;
    esac
done

# shellcheck source=scripts/packages.sh
. "$root/scripts/packages.sh"
installPackages git cmake g++ make pkg-config libcli11-dev zlib1g-dev libpng-dev libx11-dev libxext-dev libx11-xcb-dev libxcb-shm0-dev \
    libwayland-dev wayland-protocols \
    g++-mingw-w64-i686-posix nsis zip dpkg-dev imagemagick

cd "$root"
if [ -n "$(git status --porcelain)" ]; then
    if [ -z "$allowChanges" ]; then
        echo "release: the working tree has changes that are not committed; a release is built from a commit" >&2
        git status --short >&2
        exit 1
    fi
    echo "release: WARNING: the packages come from a working tree with changes, the source archive from HEAD: this is no release" >&2
fi
version=$(sed -n 's/^project(Lumetra VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release: no project(Lumetra VERSION ...) in CMakeLists.txt" >&2; exit 1; }
IFS=. read -r major minor patch <<<"$version"
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
echo "release: Lumetra $version of $(git log -1 --format='%h, %cd' --date=iso-strict)"

rm -rf "$build" "$dist"
mkdir -p "$build" "$dist"

# ---- Linux: the program, its man page and XScreenSaver description -----------------
# Debian's flags (hardening; -ffile-prefix-map takes the sources' folder out of
# the objects) without -g: the package ships no debugging information, and
# without it the build ID is a hash of the code alone, not of the build
# folder. Release's -O3 -DNDEBUG come after them.
(
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    debianFlags() { dpkg-buildflags --get "$1" | sed 's/\(^\| \)-g\( \|$\)/ /'; }
    export CFLAGS="$(debianFlags CFLAGS) $(debianFlags CPPFLAGS)"
    export CXXFLAGS="$(debianFlags CXXFLAGS) $(debianFlags CPPFLAGS)"
    export LDFLAGS="$(debianFlags LDFLAGS)"
    cmake -S . -B "$build/linux" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr \
        -DLUMETRA_XSCREENSAVER_HACK_DIR= >/dev/null
)
cmake --build "$build/linux" -j "$jobs"
DESTDIR=$build/linux-install cmake --install "$build/linux" --strip >/dev/null
"$root/packaging/debian/build-deb.sh" "$build/linux-install" "$version" "$dist" >/dev/null

# ---- Windows: Lumetra.scr, the zip, the installer -----------------------------
# As the windows preset builds it, which the Windows suites test: the
# toolchain's flags, MinSizeRel.
cmake -S . -B "$build/windows" --toolchain "$root/cmake/toolchain-mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build/windows" -j "$jobs" --target lumetra_saver
scr=$build/windows/hosts/windows/Lumetra.scr

# Windows' own programs read CRLF text.
zipDir=$build/zip
mkdir -p "$zipDir"
cp "$scr" "$zipDir/Lumetra.scr"
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' packaging/windows/README.txt >"$zipDir/README.txt"
# The licence as Windows users get it (the zip and the installer): the
# project's, then the notices of the runtime code linked into the .scr.
cat LICENSE packaging/windows/runtime-notices.txt | sed -e 's/$/\r/' >"$zipDir/LICENSE"
chmod 0644 "$zipDir"/*
touch -d "@$SOURCE_DATE_EPOCH" "$zipDir"/*
# -X: no extra fields (owners, exact times); the times are the commit's, in UTC.
(cd "$zipDir" && zip -X -q -D "$dist/Lumetra-$version-win32.zip" Lumetra.scr README.txt LICENSE)

# The installer's welcome and finish pages show a figure, drawn by the tool.
"$build/linux/tool/lumetra" render --defaults --seed 20261222 --size 164x314 --object-size 18 \
    --shapes star6 --rotations clockwise --colour low --out "$build/wizard.png" 2>/dev/null
convert "$build/wizard.png" "BMP3:$build/wizard.bmp"
# The installer keeps each file's time, as it does the saver's.
touch -d "@$SOURCE_DATE_EPOCH" "$build/wizard.bmp"
# Their icon, and the uninstaller's: the figure at every size from 16 to 256
# pixels, drawn by the native build's generator.
"$build/linux/resources/lumetra_make_icon" --full "$build/lumetra-full.ico"
makensis -V2 -INPUTCHARSET UTF8 "-DWIZARD_BITMAP=$build/wizard.bmp" \
    "-DVERSION=$version" "-DVERSION_QUAD=$major.$minor.${patch:-0}.0" \
    "-DSCR=$zipDir/Lumetra.scr" "-DLICENSE_FILE=$zipDir/LICENSE" "-DICON=$build/lumetra-full.ico" \
    "-DOUTFILE=$dist/Lumetra-$version-setup.exe" packaging/windows/lumetra.nsi

# ---- the sources -----------------------------------------------------------------
git archive --format=tar --prefix="lumetra-$version/" HEAD | gzip -9n >"$dist/lumetra-$version.tar.gz"

(cd "$dist" && sha256sum "Lumetra-$version-setup.exe" "Lumetra-$version-win32.zip" \
    "lumetra_$version-1_$(dpkg --print-architecture).deb" "lumetra-$version.tar.gz" >SHA256SUMS)
echo "release: wrote $dist"
(cd "$dist" && ls -l --time-style=+ | tail -n +2)
