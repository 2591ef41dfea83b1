#!/usr/bin/env bash
# Builds and runs the benchmarks, then prints the machine and a summary.
#   scripts/bench.sh           everything: the engine and surface, ours against Cairo,
#                              lumetra render as a process, the live X11 saver on an
#                              Xvfb of 1920x1080, and Lumetra.scr under Wine
#   scripts/bench.sh --quick   the in-process and render benchmarks only, briefly
#                              (scripts/setup.sh test runs this)
# Any further arguments go to lumetra_bench, e.g. --benchmark_filter=peer.
# The full outputs, and the runs as JSON, go to out/bench/. The summary names
# the machine (CPU model, cache sizes, the load before and after) and gives
# each goal as floor, figure and ratio, all from this one run. The exit status
# is non-zero only when a benchmark broke (a child that failed, a figure that
# could not be read), never because of a ratio.
# Environment: LUMETRA_LIVE_CYCLES (5), the whole cycles measured per live case
# (at least ten seconds of them);
# LUMETRA_BENCH_LINUX_BUILD and LUMETRA_BENCH_WINDOWS_BUILD, build folders to
# use instead of the presets' build/default and build/windows.
set -euo pipefail
trap 'echo "bench: failed at line $LINENO" >&2' ERR
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
cd "$root"

quick=false
if [ "${1:-}" = "--quick" ]; then
    quick=true
    shift
fi

linuxBuild=${LUMETRA_BENCH_LINUX_BUILD:-$root/build/default}
windowsBuild=${LUMETRA_BENCH_WINDOWS_BUILD:-$root/build/windows}
out=$root/out/bench
mkdir -p "$out"

# The machine, as docs/benchmarks.md keeps a row for each: the ratios move
# with the caches above all.
lscpuField() {
    LC_ALL=C lscpu | sed -n "s/^$1: *//p" | head -n 1
}
load() {
    cut -d ' ' -f 1-3 /proc/loadavg
}
machine() {
    echo "Machine ($(date -u +%Y-%m-%d))"
    echo "  cpu: $(lscpuField 'Model name') (family $(lscpuField 'CPU family'), model $(lscpuField 'Model'))"
    echo "  logical cpus: $(nproc), $(lscpuField 'Thread(s) per core') thread(s) per core"
    # Each cache's size for one of its instances (a core's L2, the L3 the cores share).
    echo "  caches: $(LC_ALL=C lscpu -C=NAME,ONE-SIZE 2>/dev/null | awk 'NR > 1 { printf "%s%s %s", sep, $1, $2; sep = ", " }')" \
        "(in all: L2 $(lscpuField 'L2 cache'), L3 $(lscpuField 'L3 cache'))"
    free -h | awk '/^Mem:/ { print "  memory: " $2 }'
    echo "  load average (1, 5, 15 min): $loadBefore before, $(load) after"
    echo "  system: $(uname -sr), $(. /etc/os-release && echo "$PRETTY_NAME")"
    echo "  compiler: $(c++ --version | head -n 1)"
}
loadBefore=$(load)
# Each program's status: 1 when one of its benchmarks broke.
broken=0

if [ -n "${LUMETRA_BENCH_LINUX_BUILD:-}" ]; then
    cmake -S "$root" -B "$linuxBuild" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMETRA_BENCH=ON >/dev/null
else
    cmake --preset default -DLUMETRA_BENCH=ON >/dev/null
fi
cmake --build "$linuxBuild" -j "$jobs" --target lumetra_bench lumetra_live_bench

if $quick; then
    "$linuxBuild/bench/lumetra_bench" --benchmark_min_time=0.01 "$@" >"$out/lumetra_bench-quick.txt" || broken=1
    machine
    sed -n '/^== Summary ==$/,$p' "$out/lumetra_bench-quick.txt"
    exit "$broken"
fi

"$linuxBuild/bench/lumetra_bench" --benchmark_out="$out/lumetra_bench.json" --benchmark_out_format=json "$@" \
    >"$out/lumetra_bench.txt" || broken=1
echo "bench: lumetra_bench done ($out/lumetra_bench.txt)"

# The Windows saver, cross-built as scripts/windows-tests.sh builds it.
if [ -n "${LUMETRA_BENCH_WINDOWS_BUILD:-}" ]; then
    cmake -S "$root" -B "$windowsBuild" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
else
    cmake --preset windows >/dev/null
fi
cmake --build "$windowsBuild" -j "$jobs" --target lumetra_saver
scr=$windowsBuild/hosts/windows/Lumetra.scr

# A display of 1920x1080 for the live saver and Wine, black (-br) so that the
# first drawn tick is the first pixel that is not.
freeDisplay() {
    for number in $(seq 150 199); do
        if [ ! -e "/tmp/.X$number-lock" ] && [ ! -e "/tmp/.X11-unix/X$number" ]; then
            echo "$number"
            return 0
        fi
    done
    return 1
}
number=$(freeDisplay) || { echo "bench: no free X display number" >&2; exit 1; }
xvfbPid=
prefix=$windowsBuild/bench-wineprefix
finish() {
    if [ -d "$prefix" ]; then
        WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
    fi
    [ -n "$xvfbPid" ] && kill "$xvfbPid" >/dev/null 2>&1 || true
}
trap finish EXIT
# The display ends by itself after an hour should this script be killed.
timeout 3600 Xvfb ":$number" -screen 0 1920x1080x24 -br -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfbPid=$!
for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$number" ] && [ -s "/tmp/.X$number-lock" ] && break
    sleep 0.1
done
[ -e "/tmp/.X11-unix/X$number" ] || { echo "bench: Xvfb did not start (see $out/xvfb.log)" >&2; exit 1; }
export DISPLAY=:$number
# The server itself (a child of timeout) wrote its process id into its lock
# file; the live benchmarks read its CPU time too.
serverPid=$(tr -d ' \n' <"/tmp/.X$number-lock")

# A throw-away Wine prefix without a window manager's waits, as the
# end-to-end tests make it.
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/.lumetra-bench-ready" ]; then
    rm -rf "$prefix"
    timeout 180 wineboot -i >"$out/wineboot.log" 2>&1 || { echo "bench: wineboot failed" >&2; exit 1; }
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    touch "$prefix/.lumetra-bench-ready"
fi
# One server for all the runs, lingering half a minute after the last; one
# left from wineboot serves as well.
wineserver -p30 >/dev/null 2>&1 || true

LUMETRA_BENCH_XSERVER_PID=$serverPid LUMETRA_SCR=$scr \
    "$linuxBuild/bench/lumetra_live_bench" --benchmark_out="$out/lumetra_live_bench.json" \
    --benchmark_out_format=json >"$out/lumetra_live_bench.txt" || broken=1
echo "bench: lumetra_live_bench done ($out/lumetra_live_bench.txt)"

# The live loop's system calls a tick at 1000 a second, counted by strace:
# two runs on the root window, of 1,000 and 4,000 ticks, whose difference
# leaves out the start and the end.
probe=$linuxBuild/tests/support/lumetra_live_probe
syscallRun() {
    strace -c -f -o "$out/strace-$1.txt" "$probe" run -root --defaults --seed 20261222 --end-delay 0 \
        --images-per-sec 1000 --exit-after-ticks "$1" >/dev/null 2>&1
}
syscallCount() {
    # the calls of one name, or all of them
    awk -v name="$2" '$NF == (name == "" ? "total" : name) { print $4 }' "$out/strace-$1.txt"
}
syscalls=
if command -v strace >/dev/null && [ -x "$probe" ] && syscallRun 1000 && syscallRun 4000; then
    syscalls="  system calls a tick, 1000/s, default settings:"
    for name in "" ppoll poll writev recvmsg; do
        a=$(syscallCount 1000 "$name")
        b=$(syscallCount 4000 "$name")
        syscalls+=$(awk -v a="${a:-0}" -v b="${b:-0}" -v n="${name:-all}" 'BEGIN { printf " %s %.2f", n, (b - a) / 3000 }')
    done
    syscalls+=" (goal <= 2.5 all)"
else
    echo "broken: system calls: strace or lumetra_live_probe failed" >&2
    broken=1
fi

echo
machine
sed -n '/^== Summary ==$/,$p' "$out/lumetra_bench.txt"
sed -n '/^== Summary ==$/,$p' "$out/lumetra_live_bench.txt" | tail -n +2
[ -z "$syscalls" ] || echo "$syscalls"
echo
echo "Lumetra.scr: $(stat -c %s "$scr") bytes"
[ "$broken" = 0 ] || echo "bench: a benchmark broke (see the 'broken:' lines above)" >&2
exit "$broken"
