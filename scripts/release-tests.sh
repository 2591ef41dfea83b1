#!/usr/bin/env bash
# Builds a release with scripts/release.sh and tests it as its users would:
#   - dist/ holds the five files and `sha256sum -c SHA256SUMS` passes;
#   - a second build, in another folder, gives the same zip, .deb and source
#     archive, and the same installer too;
#   - the installer under Wine, in fresh 32-bit and 64-bit prefixes
#     (tests/release/installer-test.sh);
#   - the Debian package installed, run and purged with apt-get
#     (tests/release/deb-test.sh);
#   - the end-to-end and dialog suites of Lumetra.scr with the prefix set to
#     Windows XP and 10 (scripts/windows-versions.sh; the ordinary run is 7).
# scripts/setup.sh test runs it after the other suites.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# shellcheck source=scripts/packages.sh
. "$root/scripts/packages.sh"
installPackages lintian wine wine32:i386 wine64 fonts-wine xvfb xdotool x11-apps imagemagick unzip nsis

work=$root/build/release-tests
rm -rf "$work"
mkdir -p "$work"
passed=0 failed=0
step() { # step WHAT COMMAND...
    local what=$1
    shift
    echo "release-tests: $what"
    if "$@"; then
        passed=$((passed + 1))
    else
        echo "release-tests: FAILED: $what"
        failed=$((failed + 1))
    fi
}

# A developer's uncommitted changes are tested too (release.sh warns).
scripts/release.sh --allow-changes
version=$(sed -n 's/^project(Lumetra VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
architecture=$(dpkg --print-architecture)
artefacts=("Lumetra-$version-setup.exe" "Lumetra-$version-win32.zip" "lumetra_$version-1_$architecture.deb"
           "lumetra-$version.tar.gz")

fiveFiles() {
    local expected actual
    expected=$(printf '%s\n' "${artefacts[@]}" SHA256SUMS | sort)
    actual=$(ls dist | sort)
    [ "$expected" = "$actual" ] || { printf 'expected:\n%s\nfound:\n%s\n' "$expected" "$actual"; return 1; }
    (cd dist && sha256sum -c SHA256SUMS)
}
step "dist/ holds the five files and SHA256SUMS checks" fiveFiles

contentsAsDocumented() {
    local zipList sourceList
    zipList=$(unzip -Z1 "dist/Lumetra-$version-win32.zip" | sort | tr '\n' ' ')
    [ "$zipList" = "LICENSE Lumetra.scr README.txt " ] || { echo "the zip holds $zipList"; return 1; }
    # The licence carries the notice of the runtime code linked into the .scr.
    unzip -p "dist/Lumetra-$version-win32.zip" LICENSE | grep -q "the mingw-w64 project" ||
        { echo "the zip's LICENSE lacks the runtime notices"; return 1; }
    sourceList=$(tar -tzf "dist/lumetra-$version.tar.gz")
    if grep -v "^lumetra-$version/" <<<"$sourceList"; then echo "outside lumetra-$version/"; return 1; fi
    local file
    for file in CMakeLists.txt LICENSE CHANGELOG.md scripts/release.sh; do
        grep -qx "lumetra-$version/$file" <<<"$sourceList" || { echo "no $file in the source archive"; return 1; }
    done
}
step "the zip and the source archive hold what the README says" contentsAsDocumented

# The second build runs beside the installer and package tests; its output
# goes to a log that is shown if it fails.
again=$work/again
scripts/release.sh --allow-changes --build-dir "$again/build" --dist "$again/dist" >"$work/release-again.log" 2>&1 &
againPid=$!

step "the installer under Wine" tests/release/installer-test.sh dist "$work/installer"
step "the Debian package installed, run and purged" tests/release/deb-test.sh dist "$work/deb"

sameBytes() {
    if ! wait $againPid; then
        cat "$work/release-again.log"
        return 1
    fi
    local file status=0
    for file in "${artefacts[@]}" SHA256SUMS; do
        if cmp -s "dist/$file" "$again/dist/$file"; then echo "same bytes: $file"; else echo "differs: $file"; status=1; fi
    done
    return $status
}
step "a second build in another folder gives the same bytes, the installer's included" sameBytes

step "the end-to-end and dialog suites as Windows XP and 10" scripts/windows-versions.sh

echo "release-tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
