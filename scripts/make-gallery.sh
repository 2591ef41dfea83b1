#!/usr/bin/env bash
# Renders the README's gallery: one finished figure per shape, as outlines and as
# corner trails. Every picture is made by `lumetra render` from the seed and the
# options printed beside it in the README, so anyone can make them again.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tool=${LUMETRA:-$root/build/default/tool/lumetra}
out=$root/docs/gallery
mkdir -p "$out"

seed=20261200
for shape in circle square triangle star4 diamond pyramid star6 star8; do
    for mode in outline trail; do
        seed=$((seed + 1))
        extra=()
        if [ "$mode" = trail ]; then extra=(--connect-dots --object-size 25); else extra=(--object-size 12); fi
        "$tool" render --defaults --seed "$seed" --size 320x240 --shapes "$shape" --rotations clockwise \
            --colour low "${extra[@]}" --out "$out/$shape-$mode.png"
        echo "$shape $mode: lumetra render --defaults --seed $seed --size 320x240 --shapes $shape" \
             "--rotations clockwise --colour low ${extra[*]} --out $shape-$mode.png"
    done
done
