#!/usr/bin/env bash
# Builds the browser build (the web preset: Emscripten, the site in
# build/web/site) and runs its suites: the engine's numbers in WebAssembly
# against the native build's, and the site in headless Chromium against the
# native lumetra render and lumetra config (tests/web). The native build in
# build/default is built first when it lacks what they compare with.
#   scripts/web-tests.sh                 everything
#   scripts/web-tests.sh -R web.pixels   one suite (any ctest options)
#   scripts/web-tests.sh --install-axe   first installs axe-core from npm into build/npm if it is missing
#                                        (the accessibility checks need it; scripts/setup.sh test does this)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
cd "$root"

axeVersion=4.14.1
if [ "${1:-}" = --install-axe ]; then
    shift
    if [ "$(node -p "require('./build/npm/node_modules/axe-core/package.json').version" 2>/dev/null)" != "$axeVersion" ]; then
        mkdir -p build/npm
        npm install --prefix build/npm --no-audit --no-fund --no-save "axe-core@$axeVersion"
    fi
fi

if [ ! -x build/default/tool/lumetra ] || [ ! -x build/default/tests/crosscheck/lumetra_crosscheck ]; then
    cmake --preset default -DBUILD_TESTING=ON >/dev/null
    cmake --build --preset default -j "$jobs" --target lumetra lumetra_crosscheck
fi

cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
site=build/web/site
script=$(ls "$site"/lumetra.*.js)
module=$(ls "$site"/lumetra.*.wasm)
whole=0
for file in "$site"/*; do
    whole=$((whole + $(gzip -9 < "$file" | wc -c)))
done
echo "web-tests: the site's script and module are $(stat -c %s "$script") + $(stat -c %s "$module") bytes," \
     "$(gzip -9 < "$script" | wc -c) + $(gzip -9 < "$module" | wc -c) gzipped; the whole site $whole gzipped"
ctest --preset web -j "$jobs" "$@"
