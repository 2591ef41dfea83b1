#!/usr/bin/env bash
# The PNG writer's deflate on a big-endian machine: tests/portable/
# band_deflate_bytes.cpp built for s390x and run under qemu must write the
# same streams, byte for byte, as the same program built for this machine,
# whose streams the raster suite inflates.
#   big_endian_deflate.sh HOST_PROGRAM SOURCE_DIR WORK_DIR
set -euo pipefail
host=$1 source=$2 work=$3
for tool in s390x-linux-gnu-g++ qemu-s390x; do
    command -v "$tool" >/dev/null || { echo "big-endian deflate: $tool is missing (scripts/setup.sh test installs it)" >&2; exit 1; }
done
mkdir -p "$work"
s390x-linux-gnu-g++ -std=c++20 -O2 -ffp-contract=off -static -I"$source" \
    "$source/tests/portable/band_deflate_bytes.cpp" "$source/surface/band_deflate.cpp" -o "$work/band_deflate_bytes-s390x"
"$host" >"$work/host.deflate"
qemu-s390x "$work/band_deflate_bytes-s390x" >"$work/s390x.deflate"
if ! cmp "$work/host.deflate" "$work/s390x.deflate"; then
    echo "big-endian deflate: s390x writes other streams than this machine" >&2
    exit 1
fi
echo "big-endian deflate: $(stat -c %s "$work/host.deflate") bytes the same on s390x"
