#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz: clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time, as many at once
# as there are cores.
#   scripts/fuzz.sh [SECONDS]   seconds per target, default 60
# New inputs that add coverage collect in build/fuzz/work/TARGET; the seeds in
# fuzz/corpus are only read. A failing input is kept as build/fuzz/work/TARGET-crash-...
# (or -timeout-, -oom-): copy it into fuzz/regressions/TARGET/ and the replay
# suite runs it from then on.
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
targets=(settings_file_fuzzer settings_file_large_fuzzer tool_options_fuzzer command_line_fuzzer engine_run_fuzzer
         band_deflate_fuzzer)

cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" >/dev/null
work=$root/build/fuzz/work
mkdir -p "$work"

run_target() {
    local target=$1 dictionary=()
    mkdir -p "$work/$target"
    [ -f "fuzz/dictionaries/$target.dict" ] && dictionary=(-dict="fuzz/dictionaries/$target.dict")
    # The large settings fuzzer builds its files of up to 16 MiB from these
    # few bytes, and uses the small one's words.
    [ "$target" = settings_file_large_fuzzer ] && dictionary=(-dict="fuzz/dictionaries/settings_file_fuzzer.dict")
    # A slow input is a failure too: no input of these targets needs seconds.
    ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "build/fuzz/fuzz/$target" "$work/$target" "fuzz/corpus/$target" "${dictionary[@]}" \
        -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len=4096 \
        -artifact_prefix="$work/$target-" -print_final_stats=1 >"$work/$target.log" 2>&1
}

pids=() names=() failed=0
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
    run_target "$target" &
    pids+=($!) names+=("$target")
done
for i in "${!pids[@]}"; do
    target=${names[$i]}
    if wait "${pids[$i]}"; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target.log" | grep -o '[0-9]*$' || echo '?')
        echo "fuzz: $target: ${seconds}s, $runs inputs, no failure"
    else
        failed=1
        echo "fuzz: $target FAILED; the end of its log ($work/$target.log):" >&2
        tail -n 40 "$work/$target.log" >&2
        ls "$work/$target"-* 2>/dev/null >&2 || true
    fi
done
exit "$failed"
