#!/usr/bin/env bash
# CPU of the live saver on Wayland beside the X11 saver's, on one screen of
# 1920 x 1080: the saver and its display server, at 50 and 1000 images a
# second, with the initial settings and no completion delay (every second
# measured is animation).
#   bench/wayland-cpu.sh [LUMETRA] [ROUNDS]
# LUMETRA is the program (build/default/tool/lumetra by default);
# ROUNDS (2) is how many times each case runs. Each case runs a fresh server:
# sway 1.7 headless with the pixman renderer (run as nobody, as sway insists)
# and Xvfb at 24 bits. A case leaves LUMETRA_BENCH_WARMUP seconds (1) out,
# then measures LUMETRA_BENCH_SECONDS (10): CPU is the kernel's nanosecond
# accounting of each process's threads (/proc/PID/task/*/schedstat), as a
# share of one core.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tool=${1:-$root/build/default/tool/lumetra}
rounds=${2:-2}
warmup=${LUMETRA_BENCH_WARMUP:-1}
seconds=${LUMETRA_BENCH_SECONDS:-10}
[ -x "$tool" ] || { echo "wayland-cpu: no program at $tool (build the default preset)" >&2; exit 2; }
for program in sway swaymsg Xvfb setpriv; do
    command -v "$program" >/dev/null || { echo "wayland-cpu: $program is not installed" >&2; exit 2; }
done

work=$(mktemp -d /tmp/lumetra-wayland-bench.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# The CPU nanoseconds of every thread of a process so far.
cpuNs() {
    local total=0 t
    for t in /proc/"$1"/task/*/schedstat; do
        total=$((total + $(cut -d' ' -f1 "$t" 2>/dev/null || echo 0)))
    done
    echo "$total"
}

# Polls until the command holds, at most 30 s.
waitFor() {
    local i
    for i in $(seq 1500); do
        "$@" && return 0
        sleep 0.02
    done
    return 1
}

# measure SAVER SERVER: prints the two shares of a core over the measured seconds.
measure() {
    sleep "$warmup"
    local s0 x0 t0 s1 x1 t1
    s0=$(cpuNs "$1") x0=$(cpuNs "$2") t0=$(date +%s%N)
    sleep "$seconds"
    s1=$(cpuNs "$1") x1=$(cpuNs "$2") t1=$(date +%s%N)
    awk -v s=$((s1 - s0)) -v x=$((x1 - x0)) -v t=$((t1 - t0)) 'BEGIN { printf "%.2f %.2f\n", 100 * s / t, 100 * x / t }'
}

swayReady() {
    local s
    for s in "$work"/run/wayland-*; do
        case $s in *.lock) ;; *) [ -S "$s" ] && export WAYLAND_DISPLAY=$(basename "$s") ;; esac
    done
    ls "$work"/run/sway-ipc.*.sock >/dev/null 2>&1 || return 1
    export SWAYSOCK=$(ls "$work"/run/sway-ipc.*.sock | head -n 1)
    swaymsg -t get_outputs >/dev/null 2>&1
}
onWayland() { swaymsg -t get_tree -r | grep -q '"app_id": "lumetra"'; }

wayland() {
    rm -rf "$work/run"
    mkdir -m 700 "$work/run"
    chown nobody "$work/run"
    echo "output HEADLESS-1 mode 1920x1080" >"$work/sway.conf"
    chmod 644 "$work/sway.conf"
    export XDG_RUNTIME_DIR=$work/run
    env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/run" WLR_BACKENDS=headless WLR_RENDERER=pixman \
        WLR_LIBINPUT_NO_DEVICES=1 setpriv --reuid=nobody --regid=nogroup --clear-groups sway -c "$work/sway.conf" \
        >"$work/sway.log" 2>&1 &
    local server=$!
    pids+=("$server")
    waitFor swayReady || { echo "wayland-cpu: sway did not start" >&2; exit 1; }
    HOME=$work "$tool" --wayland --defaults --seed 1 --end-delay 0 --images-per-sec "$1" 2>"$work/saver.log" &
    local saver=$!
    pids+=("$saver")
    waitFor onWayland || { echo "wayland-cpu: the saver did not come up" >&2; exit 1; }
    measure "$saver" "$server"
    kill "$saver" "$server"
    wait "$saver" "$server" 2>/dev/null || true
}

x11() {
    local display=:$((90 + RANDOM % 100))
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    local server=$!
    pids+=("$server")
    waitFor [ -e "/tmp/.X11-unix/X${display#:}" ] || { echo "wayland-cpu: Xvfb did not start" >&2; exit 1; }
    DISPLAY=$display HOME=$work "$tool" -root --seed 1 --end-delay 0 --images-per-sec "$1" 2>"$work/saver.log" &
    local saver=$!
    pids+=("$saver")
    measure "$saver" "$server"
    kill "$saver" "$server"
    wait "$saver" "$server" 2>/dev/null || true
}

echo "# $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) logical cpus; $(sway --version); Xvfb $(dpkg-query -W -f='${Version}' xvfb)"
echo "# $seconds s measured after $warmup s, $rounds rounds; % of one core"
echo "| images/s | host | saver | server |"
echo "|---:|---|---:|---:|"
for round in $(seq "$rounds"); do
    for rate in 50 1000; do
        read -r saver server <<<"$(wayland "$rate")"
        echo "| $rate | Wayland (sway, pixman) | $saver % | $server % |"
        read -r saver server <<<"$(x11 "$rate")"
        echo "| $rate | X11 (Xvfb, shared memory) | $saver % | $server % |"
    done
done
