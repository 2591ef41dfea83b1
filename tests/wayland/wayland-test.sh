#!/bin/bash
# The live saver on Wayland under a headless compositor of its own, one case a
# run (tests/wayland/CMakeLists.txt lists them):
#   wayland-test.sh CASE LUMETRA LUMETRA_WAYLAND_PROBE [WAYLAND_VIRTUAL_POINTER [WAYLAND_BARE_COMPOSITOR]]
# The compositor runs as nobody (sway refuses root) with a runtime folder of
# its own; the saver, grim and swaymsg run as the caller and reach it through
# that folder. Every wait is for a state (a line of the probe's event log, a
# socket, a process's end), polled against a generous deadline. Exit 77: the
# case cannot run here (no such compositor, no virtual pointer).
set -u
case_name=$1
tool=$2
probe=$3
vpointer=${4:-}
bare=${5:-}
convert=/usr/bin/convert # ImageMagick's own, not a stand-in earlier on PATH

work=$(mktemp -d /tmp/lumetra-wayland.XXXXXX)
chmod 755 "$work"
events=$work/events.log
started=() # the processes started here, each ended by its id at the end

cleanup() {
    local p
    for p in "${started[@]}"; do
        kill -CONT "$p" 2>/dev/null
        kill "$p" 2>/dev/null
    done
    for p in "${started[@]}"; do
        wait "$p" 2>/dev/null
    done
    [ -n "${LUMETRA_KEEP_WORK:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($case_name): $*" >&2
    local f
    for f in "$work"/*.log; do
        [ -e "$f" ] && { echo "--- $(basename "$f")"; tail -n 25 "$f"; } >&2
    done
    exit 1
}
skip() {
    echo "SKIP ($case_name): $*"
    exit 77
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# wait_until SECONDS COMMAND...: true once the command holds, false at the deadline.
wait_until() {
    local deadline=$(($(now_ms) + $1 * 1000))
    shift
    until "$@"; do
        [ "$(now_ms)" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

# A process of ours that has not ended (a zombie has ended).
running() {
    [ -e "/proc/$1" ] && [ "$(sed 's/^.*) //' "/proc/$1/stat" | cut -c1)" != Z ]
}
not_running() { ! running "$1"; }

has_line() { [ -e "$1" ] && grep -Eq "$2" "$1"; }
count_lines() { [ -e "$1" ] && grep -Ec "$2" "$1" || echo 0; }
at_least_lines() { [ "$(count_lines "$1" "$2")" -ge "$3" ]; }

as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }

make_runtime_dir() {
    mkdir -m 700 "$work/run"
    chown nobody "$work/run"
    export XDG_RUNTIME_DIR=$work/run
}

# start_nested_sway OUTPUTS: a second sway whose outputs are windows of the
# first (its wayland backend), so that an output can be unplugged: closing its
# window in the first sway destroys it. The saver then talks to this one.
start_nested_sway() {
    local dir=$work/nested
    mkdir -m 755 "$dir"
    mkdir -m 700 "$dir/run"
    chown nobody "$dir/run"
    echo "output * mode 640x480" >"$dir/sway.conf"
    chmod 644 "$dir/sway.conf"
    swaymsg 'for_window [app_id="wlroots"] floating enable' >/dev/null || fail "the outer sway took no rule"
    parent_sock=$SWAYSOCK
    env -i PATH=/usr/bin:/bin HOME="$dir" XDG_RUNTIME_DIR="$dir/run" WAYLAND_DISPLAY="$work/run/$WAYLAND_DISPLAY" \
        WLR_BACKENDS=wayland WLR_WL_OUTPUTS="$1" WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        setpriv --reuid=nobody --regid=nogroup --clear-groups sway -c "$dir/sway.conf" >"$work/nested-sway.log" 2>&1 &
    nested=$!
    started+=("$nested")
    work_run=$work/run
    nested_ready() {
        local s
        for s in "$dir"/run/wayland-*; do
            case $s in *.lock) ;; *) [ -S "$s" ] && export WAYLAND_DISPLAY=$(basename "$s") ;; esac
        done
        ls "$dir"/run/sway-ipc.*.sock >/dev/null 2>&1 || return 1
        export XDG_RUNTIME_DIR=$dir/run SWAYSOCK=$(ls "$dir"/run/sway-ipc.*.sock | head -n 1)
        sway_has_outputs "$1"
    }
    wait_until 30 nested_ready "$1" || fail "the nested sway did not start with $1 outputs"
}

# ---- sway ---------------------------------------------------------------------

sway_socket() {
    local s
    for s in "$work"/run/wayland-*; do
        case $s in *.lock) ;; *) [ -S "$s" ] && { basename "$s"; return 0; } ;; esac
    done
    return 1
}
sway_outputs() { swaymsg -t get_outputs -r 2>/dev/null | python3 -c '
import json, sys
for o in json.load(sys.stdin):
    if o.get("active"):
        print(o["name"], "%dx%d" % (o["current_mode"]["width"], o["current_mode"]["height"]), o["scale"])'; }
sway_has_outputs() { [ "$(sway_outputs | wc -l)" -ge "$1" ]; }
sway_ready() {
    [ -n "$(sway_socket)" ] && ls "$work"/run/sway-ipc.*.sock >/dev/null 2>&1 || return 1
    export WAYLAND_DISPLAY=$(sway_socket)
    export SWAYSOCK=$(ls "$work"/run/sway-ipc.*.sock | head -n 1)
    sway_has_outputs "$1"
}

# start_sway OUTPUTS: sway headless with that many outputs, its configuration on stdin.
start_sway() {
    command -v sway >/dev/null && command -v grim >/dev/null && command -v swaymsg >/dev/null ||
        skip "sway, swaymsg or grim is not installed"
    cat >"$work/sway.conf"
    chmod 644 "$work/sway.conf"
    make_runtime_dir
    env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/run" WLR_BACKENDS=headless \
        WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS="$1" \
        setpriv --reuid=nobody --regid=nogroup --clear-groups sway -c "$work/sway.conf" \
        >"$work/sway.log" 2>&1 &
    compositor=$!
    started+=("$compositor")
    wait_until 30 sway_ready "$1" || fail "sway did not start with $1 outputs"
}

# ---- weston -------------------------------------------------------------------

weston_ready() { [ -S "$work/run/lumetra-test" ]; }

# start_weston WIDTH HEIGHT SCALE
start_weston() {
    command -v weston >/dev/null && command -v weston-screenshooter >/dev/null ||
        skip "weston or weston-screenshooter is not installed"
    make_runtime_dir
    # No fade: a surface fading in is composited over black, dimmed, for a
    # quarter of a second after it maps.
    cat >"$work/weston.ini" <<'EOF'
[shell]
animation=none
close-animation=none
startup-animation=none
focus-animation=none
EOF
    chmod 644 "$work/weston.ini"
    env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/run" \
        setpriv --reuid=nobody --regid=nogroup --clear-groups weston --config="$work/weston.ini" \
        --backend=headless-backend.so --use-pixman --width="$1" --height="$2" --scale="$3" \
        --debug --idle-time=0 --socket=lumetra-test >"$work/weston.log" 2>&1 &
    compositor=$!
    started+=("$compositor")
    wait_until 30 weston_ready || fail "weston did not start"
    export WAYLAND_DISPLAY=lumetra-test
}

# The whole screen by weston's screenshooter (which the debug flag allows),
# into $1.
weston_shot() {
    local dir=$work/shots
    rm -rf "$dir"
    mkdir "$dir"
    chown nobody "$dir"
    (cd "$dir" && as_nobody env XDG_RUNTIME_DIR="$work/run" WAYLAND_DISPLAY=lumetra-test weston-screenshooter) ||
        fail "weston-screenshooter failed"
    mv "$dir"/wayland-screenshot-*.png "$1" || fail "weston-screenshooter wrote no picture"
}

# ---- the saver ----------------------------------------------------------------

# start_saver PROBE-ARGUMENTS...: the probe with the initial settings.
start_saver() {
    rm -f "$events"
    HOME=$work "$probe" --defaults --event-log "$events" "$@" >"$work/saver-out.log" 2>"$work/saver.log" &
    saver=$!
    started+=("$saver")
}

# wait_end SECONDS: the saver's end; its status in $saver_status.
wait_end() {
    wait_until "$1" not_running "$saver" || fail "the saver did not end within $1 s"
    wait "$saver"
    saver_status=$?
}

# The outputs the saver is on now, from its event log: "INDEX NAME WxH SEED".
saver_outputs() {
    python3 - "$events" <<'EOF'
import sys
shown = {}
for line in open(sys.argv[1]):
    w = line.split()
    if w[0] == "output":
        shown[w[1]] = [w[2], w[3], w[7]]
    elif w[0] == "resized" and w[1] in shown:
        shown[w[1]][1] = w[2]
    elif w[0] == "gone":
        shown.pop(w[1], None)
for index, (name, size, seed) in sorted(shown.items(), key=lambda kv: int(kv[0])):
    print(index, name, size, seed)
EOF
}

# same_pixels SHOT REFERENCE: the two pictures' RGB bytes are equal.
same_pixels() {
    "$convert" "$1" -alpha off rgb:"$1.rgb" && "$convert" "$2" -alpha off rgb:"$2.rgb" && cmp -s "$1.rgb" "$2.rgb"
}

# render REFERENCE SIZE SEED TICKS SETTINGS...: what `lumetra render` draws.
render() {
    local out=$1 size=$2 seed=$3 ticks=$4
    shift 4
    HOME=$work "$tool" render --defaults --size "$size" --seed "$seed" --ticks "$ticks" "$@" --out "$out" ||
        fail "lumetra render failed"
}

# compare_sway_outputs EXPECTED TICKS SETTINGS...: every output that the saver
# is on, captured with grim, against render of its size and seed.
compare_sway_outputs() {
    local expected=$1 ticks=$2
    shift 2
    local shown
    shown=$(saver_outputs)
    [ "$(echo "$shown" | grep -c .)" -eq "$expected" ] || fail "the saver is on these outputs, not $expected: $shown"
    local index name size seed
    while read -r index name size seed; do
        grim -o "$name" "$work/shot-$index.png" || fail "grim could not capture $name"
        render "$work/ref-$index.png" "$size" "$seed" "$ticks" "$@"
        same_pixels "$work/shot-$index.png" "$work/ref-$index.png" ||
            fail "output $name ($size, seed $seed) differs from render"
        echo "output $name $size seed $seed: equal to render"
    done <<<"$shown"
}

# The figure must be more than black: a saver that drew nothing would equal
# a render that drew nothing only by a fault in both.
not_black() {
    [ "$("$convert" "$1" -alpha off -format '%[fx:maxima]' info:)" != 0 ] || fail "$1 is all black"
}

# A virtual keyboard for the seat, through wtype: one that waits (and is
# ended by its id long before it would type), so that the seat has a
# keyboard before the saver starts; each key then comes from another wtype.
keep_keyboard() {
    command -v wtype >/dev/null || skip "wtype is not installed"
    wtype -s 600000 x &
    started+=($!)
    wait_until 20 seat_has 2 || fail "the seat got no keyboard"
}
seat_has() { swaymsg -t get_seats -r | python3 -c "import json,sys; sys.exit(0 if json.load(sys.stdin)[0]['capabilities'] & $1 else 1)"; }

# A virtual pointer for the seat, fed through a co-process.
keep_pointer() {
    [ -n "$vpointer" ] && [ -x "$vpointer" ] || skip "no virtual pointer client (librust-wayland-protocols-dev at build time)"
    coproc POINTER { "$vpointer" 2>"$work/pointer.log"; }
    started+=("$POINTER_PID")
    local line
    read -r -t 20 line <&"${POINTER[0]}" && [ "$line" = ready ] || fail "the virtual pointer did not start"
}
pointer() {
    echo "$*" >&"${POINTER[1]}"
    local line
    read -r -t 20 line <&"${POINTER[0]}" && [ "$line" = done ] || fail "the virtual pointer did not do: $*"
}

# ---- the cases ----------------------------------------------------------------

ticks=200
rate=(--images-per-sec 1000)

case $case_name in
sway-one-output)
    start_sway 1 <<<"output HEADLESS-1 mode 640x480"
    start_saver --seed 11 "${rate[@]}" --stop-after-ticks $ticks
    wait_until 60 has_line "$events" '^still' || fail "the saver did not stand still"
    compare_sway_outputs 1 $ticks "${rate[@]}"
    not_black "$work/shot-0.png"
    has_line "$events" '^output 0 HEADLESS-1 640x480 scale 120 seed 11$' || fail "unexpected output line"
    ;;
sway-two-outputs)
    start_sway 2 <<'EOF'
output HEADLESS-1 mode 800x600 position 0 0
output HEADLESS-2 mode 640x480 position 800 0
EOF
    start_saver --seed 4000000000 "${rate[@]}" --stop-after-ticks $ticks
    wait_until 60 has_line "$events" '^still' || fail "the saver did not stand still"
    compare_sway_outputs 2 $ticks "${rate[@]}"
    has_line "$events" '^output 0 HEADLESS-1 800x600 scale 120 seed 4000000000$' &&
        has_line "$events" '^output 1 HEADLESS-2 640x480 scale 120 seed 4000000001$' ||
        fail "each output should have its own size and the next seed"
    ;;
sway-scale-2)
    start_sway 1 <<<"output HEADLESS-1 mode 800x600 scale 2"
    start_saver --seed 23 "${rate[@]}" --stop-after-ticks $ticks
    wait_until 60 has_line "$events" '^still' || fail "the saver did not stand still"
    # The buffer has the output's device pixels, not its 400x300 logical ones.
    has_line "$events" '^output 0 HEADLESS-1 800x600 scale 240 seed 23$' || fail "expected a buffer of 800x600 at scale 2"
    compare_sway_outputs 1 $ticks "${rate[@]}"
    ;;
sway-replug)
    # sway 1.7 cannot disable a headless output ("Failed to commit output"),
    # so the outputs that come and go are those of a nested sway.
    start_sway 1 <<<"output HEADLESS-1 mode 1400x600"
    start_nested_sway 2
    start_saver --seed 100 "${rate[@]}" --stop-after-ticks $ticks
    wait_until 60 has_line "$events" '^still' || fail "the saver did not stand still"
    compare_sway_outputs 2 $ticks "${rate[@]}"
    SWAYSOCK=$parent_sock swaymsg '[title="wlroots - WL-1"] kill' >/dev/null || fail "could not close WL-1's window"
    wait_until 30 has_line "$events" '^gone 0$' || fail "the saver did not let WL-1 go"
    swaymsg create_output >/dev/null || fail "swaymsg could not create an output"
    wait_until 30 has_line "$events" '^output 2 WL-3 640x480 scale 120 seed 102$' || fail "the new output got no surface"
    # Once the new surface has drawn its ticks, every output stands still again.
    wait_until 60 eval '[ "$(tail -n 1 "$events")" = still ] && at_least_lines "$events" "^still" 2' ||
        fail "the saver did not stand still again"
    running "$saver" || fail "the saver ended"
    compare_sway_outputs 2 $ticks "${rate[@]}"
    ;;
sway-key)
    start_sway 1 <<<"output HEADLESS-1 mode 640x480"
    keep_keyboard
    start_saver --seed 5
    wait_until 30 has_line "$events" '^output 0' || fail "the saver showed nothing"
    wait_until 30 has_line "$events" '^input keyboard' || fail "the saver got no keyboard"
    wtype a || fail "wtype could not type"
    wait_end 10
    [ "$saver_status" -eq 0 ] || fail "status $saver_status after a key"
    has_line "$events" '^end key$' || fail "the saver did not end by the key"
    ;;
sway-button | sway-wheel)
    start_sway 1 <<<"output HEADLESS-1 mode 640x480"
    keep_pointer
    start_saver --seed 5
    wait_until 30 has_line "$events" '^output 0' || fail "the saver showed nothing"
    pointer move 0 0
    wait_until 30 has_line "$events" '^input pointer' || fail "the pointer never came into the saver's surface"
    what=${case_name#sway-}
    pointer "$what"
    wait_end 10
    [ "$saver_status" -eq 0 ] || fail "status $saver_status after the $what"
    has_line "$events" "^end $what\$" || fail "the saver did not end by the $what"
    ;;
sway-pointer-jitter)
    # The pointer may tremble by 4 pixels from where it first stood; 5 ends.
    # A move that must not end the saver is followed by a button, which does:
    # the compositor sends both in order, so the reason tells which came first.
    start_sway 1 <<<"output HEADLESS-1 mode 640x480"
    keep_pointer
    for move in 0 1 2 3 4 5 6; do
        start_saver --seed 5
        wait_until 30 has_line "$events" '^output 0' || fail "the saver showed nothing"
        pointer move 0 0
        wait_until 30 has_line "$events" '^input pointer' || fail "the pointer never came into the saver's surface"
        pointer move "$move" 0
        [ "$move" -gt 4 ] || pointer button
        wait_end 10
        expected=button
        [ "$move" -gt 4 ] && expected=pointer
        has_line "$events" "^end $expected\$" || fail "a move of $move pixels: expected the end by the $expected"
        [ "$saver_status" -eq 0 ] || fail "a move of $move pixels: status $saver_status"
        echo "a move of $move pixels: ended by the $expected"
    done
    ;;
sway-signal-stopped)
    for signal in TERM INT HUP; do
        start_sway 1 <<<"output HEADLESS-1 mode 640x480"
        start_saver --seed 5
        wait_until 30 has_line "$events" '^output 0' || fail "the saver showed nothing"
        kill -STOP "$compositor"
        begin=$(now_ms)
        kill -"$signal" "$saver"
        wait_end 5
        took=$(($(now_ms) - begin))
        kill -CONT "$compositor"
        [ "$took" -lt 1000 ] || fail "SIG$signal with the compositor stopped took $took ms"
        [ "$saver_status" -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal: status $saver_status"
        echo "SIG$signal with the compositor stopped: ended by it in $took ms"
        kill "$compositor"
        wait "$compositor" 2>/dev/null
        rm -rf "$work/run"
    done
    ;;
sway-compositor-killed)
    start_sway 1 <<<"output HEADLESS-1 mode 640x480"
    start_saver --seed 5
    wait_until 30 has_line "$events" '^output 0' || fail "the saver showed nothing"
    kill -KILL "$compositor"
    begin=$(now_ms)
    wait_end 5
    took=$(($(now_ms) - begin))
    [ "$took" -lt 1000 ] || fail "the saver took $took ms to see the compositor gone"
    [ "$saver_status" -eq 1 ] || fail "status $saver_status with the compositor gone"
    [ "$(cat "$work/saver.log")" = "lumetra: the Wayland compositor went away" ] || fail "unexpected message"
    echo "compositor killed: status 1 in $took ms"
    ;;
sway-keep-awake)
    # Only --keep-awake asks the compositor not to blank the outputs.
    inhibited() { swaymsg -t get_tree -r | python3 -c '
import json, sys
def walk(n):
    if n.get("app_id") == "lumetra":
        print(n.get("inhibit_idle"))
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))'; }
    start_sway 1 <<<"output HEADLESS-1 mode 640x480"
    for option in --keep-awake ""; do
        start_saver --seed 5 $option
        wait_until 30 has_line "$events" '^output 0' || fail "the saver showed nothing"
        expected=False
        [ -n "$option" ] && expected=True
        wait_until 30 eval '[ "$(inhibited)" = "$expected" ]' ||
            fail "with '$option' the saver's inhibit_idle is $(inhibited), not $expected"
        kill "$saver"
        wait_end 5
        echo "with '$option': inhibit_idle $expected"
    done
    ;;
sway-swayidle)
    # The README's recipe: swayidle starts the saver once the seat is idle,
    # and a key ends it.
    command -v swayidle >/dev/null || skip "swayidle is not installed"
    start_sway 1 <<<"output HEADLESS-1 mode 640x480"
    keep_keyboard
    on_output() { swaymsg -t get_tree -r | grep -q '"app_id": "lumetra"'; }
    HOME=$work swayidle -w timeout 1 "$tool --wayland --defaults --seed 9" >"$work/swayidle.log" 2>&1 &
    started+=($!)
    wait_until 30 on_output || fail "swayidle did not start the saver"
    wtype a || fail "wtype could not type"
    wait_until 10 eval '! on_output' || fail "a key did not end the saver started by swayidle"
    ;;
mutter-headless)
    # GNOME's compositor, headless on a session bus of its own: the saver's
    # surface comes up full screen on the virtual monitor and ends by SIGTERM.
    # (Mutter alone offers no screenshot to compare; GNOME Shell does.)
    command -v mutter >/dev/null && command -v dbus-daemon >/dev/null || skip "mutter or dbus-daemon is not installed"
    make_runtime_dir
    cat >"$work/mutter.sh" <<EOF
#!/bin/sh
dbus-daemon --session --address=unix:path=$work/run/bus --nofork >"$work/run/dbus.log" 2>&1 &
tries=0
until [ -S $work/run/bus ]; do
    tries=\$((tries + 1))
    [ \$tries -le 1500 ] || { echo "no session bus after 30 s (see $work/run/dbus.log)" >&2; exit 1; }
    sleep 0.02
done
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/run/bus
exec mutter --headless --wayland --no-x11 --virtual-monitor 1024x640 --wayland-display=lumetra-test
EOF
    chmod 755 "$work/mutter.sh"
    env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/run" \
        setpriv --reuid=nobody --regid=nogroup --clear-groups "$work/mutter.sh" >"$work/mutter.log" 2>&1 &
    compositor=$!
    started+=("$compositor")
    wait_until 30 weston_ready || fail "mutter did not start"
    export WAYLAND_DISPLAY=lumetra-test
    start_saver --seed 41 "${rate[@]}" --stop-after-ticks $ticks
    wait_until 60 has_line "$events" '^still' || fail "the saver did not stand still"
    has_line "$events" '^output 0 - 1024x640 scale 120 seed 41$' || fail "expected a full-screen 1024x640 surface"
    kill -TERM "$saver"
    wait_end 5
    [ "$saver_status" -eq 143 ] || fail "status $saver_status after SIGTERM"
    for p in $(ps -o pid= --ppid "$compositor"); do kill "$p"; done
    ;;
weston-one-output | weston-scale-2)
    scale=1
    [ "$case_name" = weston-scale-2 ] && scale=2
    start_weston 640 480 $scale
    start_saver --seed 31 "${rate[@]}" --stop-after-ticks $ticks
    wait_until 60 has_line "$events" '^still' || fail "the saver did not stand still"
    read -r index name size seed <<<"$(saver_outputs)"
    weston_shot "$work/shot.png"
    shot_size=$(identify -format '%wx%h' "$work/shot.png")
    [ "$shot_size" = "$size" ] || fail "the saver's buffer is $size, the screen $shot_size"
    render "$work/ref.png" "$size" "$seed" $ticks "${rate[@]}"
    not_black "$work/ref.png"
    same_pixels "$work/shot.png" "$work/ref.png" || fail "the screen ($size, seed $seed) differs from render"
    echo "weston at scale $scale: $size seed $seed equal to render"
    ;;
errors)
    # No compositor at the named socket: one line, the usage status.
    make_runtime_dir
    err=$(WAYLAND_DISPLAY=lumetra-nothing-here HOME=$work "$tool" --wayland --defaults 2>&1 >/dev/null)
    status=$?
    [ "$status" -eq 2 ] && [ "$err" = "lumetra: cannot connect to the Wayland display lumetra-nothing-here" ] ||
        fail "no compositor: status $status, '$err'"
    # A compositor without what the saver needs: one line naming it, status 1.
    if [ -n "$bare" ]; then
        while IFS='|' read -r globals message; do
            rm -f "$work/run/lumetra-bare"
            "$bare" lumetra-bare $globals 2>"$work/bare.log" &
            server=$!
            started+=("$server")
            wait_until 10 test -S "$work/run/lumetra-bare" || fail "the bare compositor did not start"
            err=$(WAYLAND_DISPLAY=lumetra-bare HOME=$work "$tool" --wayland --defaults 2>&1 >/dev/null)
            status=$?
            [ "$status" -eq 1 ] && [ "$err" = "lumetra: the Wayland compositor offers no $message" ] ||
                fail "globals '$globals': status $status, '$err'"
            kill "$server"
            wait "$server" 2>/dev/null
            echo "globals '$globals': $err"
        done <<'EOF'
|wl_compositor (version 4 or later)
compositor3 xdg shm|wl_compositor (version 4 or later)
compositor shm|xdg_wm_base (xdg-shell)
compositor xdg|wl_shm (shared-memory buffers)
compositor xdg shm-argb-only|XRGB8888 shared-memory buffers
EOF
    fi
    # Options that do not go together.
    for words in "--wayland --size 640x480" "--wayland --fullscreen" "--wayland --no-shm" "--wayland --fps" \
        "--wayland --display :0" "--window --keep-awake"; do
        err=$(HOME=$work "$tool" $words --defaults 2>&1 >/dev/null)
        status=$?
        [ "$status" -eq 2 ] && [ "$(echo "$err" | grep -c '^lumetra: ')" -eq 1 ] || fail "'$words': status $status, '$err'"
    done
    # With WAYLAND_DISPLAY set and DISPLAY not, plain lumetra runs on Wayland.
    start_sway 1 <<<"output HEADLESS-1 mode 640x480"
    on_output() { swaymsg -t get_tree -r | grep -q '"app_id": "lumetra"'; }
    env -u DISPLAY HOME="$work" "$tool" --defaults --seed 9 >/dev/null 2>"$work/plain.log" &
    saver=$!
    started+=("$saver")
    wait_until 30 on_output || fail "plain lumetra did not come up on Wayland"
    kill "$saver"
    wait_end 5
    [ "$(cat "$work/plain.log")" = "" ] || fail "unexpected message: $(cat "$work/plain.log")"
    # Without --seed the seed of each output is said, so that it can be drawn again.
    env -u DISPLAY HOME="$work" "$tool" --defaults >/dev/null 2>"$work/seed.log" &
    saver=$!
    started+=("$saver")
    wait_until 30 has_line "$work/seed.log" '^lumetra: seed [0-9]+ on HEADLESS-1$' || fail "the seed was not said"
    kill "$saver"
    wait_end 5
    ;;
*)
    fail "no such case"
    ;;
esac
echo "PASS ($case_name)"
