#!/usr/bin/env bash
# The engine's numbers of the WebAssembly build against the native build's:
# the angle tables, the curves and the screen coordinates of every curve
# (tests/crosscheck/engine_numbers.h). Both builds take their maths from
# engine/portable_math.h, so not a coordinate and not a bit of a value may
# differ.
#   compare-numbers.sh NUMBERS_PROGRAM.js NATIVE_LUMETRA_CROSSCHECK OUTDIR
set -euo pipefail
program=$1 crosscheck=$2 out=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ ! -x "$crosscheck" ]; then
    echo "compare-numbers: no native $crosscheck (build the default preset with BUILD_TESTING=ON)" >&2
    exit 1
fi
mkdir -p "$out"
node "$here/run_wasm.js" "$program" "$out/engine-numbers.txt"
# The comparing program calls the other side the GDI side; here it is the wasm one.
summary=$("$crosscheck" --numbers "$out")
echo "$summary"
case "$summary" in
*"numbers: 0 of "*"values differ in their last bits; 0 of "*) ;;
*) echo "compare-numbers: the two builds' numbers differ" >&2; exit 1 ;;
esac
