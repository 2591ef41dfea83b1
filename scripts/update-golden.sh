#!/usr/bin/env bash
# Records the golden trace digests again: the SHA-256 of `lumetra trace` for
# each line of tests/golden/trace_digests.txt, whose options it keeps. Run it
# only when a change of the engine's figures is meant; the golden suite
# (ctest -L golden) then holds the new figures. The README's pictures are
# made again by scripts/make-gallery.sh.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tool=${LUMETRA:-$root/build/default/tool/lumetra}
table=$root/tests/golden/trace_digests.txt
[ -x "$tool" ] || { echo "update-golden: build the tool first ($tool)" >&2; exit 1; }

new=$(mktemp)
scratch=$(mktemp -d)
trap 'rm -rf "$new" "$scratch"' EXIT
while IFS= read -r line; do
    case "$line" in
    '#'* | '') printf '%s\n' "$line" ;;
    *)
        options=${line#* }
        # shellcheck disable=SC2086 # the options are words
        digest=$(cd "$scratch" && env -u HOME -u DISPLAY XDG_CONFIG_HOME="$scratch/config" "$tool" trace $options | sha256sum)
        printf '%s %s\n' "${digest%% *}" "$options"
        ;;
    esac
done < "$table" > "$new"
mv "$new" "$table"
rm -rf "$scratch"
trap - EXIT
echo "update-golden: $(grep -vc '^#' "$table") digests in $table"
