#!/usr/bin/env bash
# SIGTERM (a logout, a service stop) while a box is open must end Tessrav4 cleanly: exit 0,
# without a hang (the freeze bound; the time is printed), no heap or sanitizer report, the show file unchanged. Each run starts the
# program, opens one kind of box and sends SIGTERM; the runs take them in turn:
#   message     the modal message box "Wrong file version ..." (caption "Error"), from the
#               last-show offer of a version 3.0 file
#   settings    the Preferences dialog (Ctrl+,)
#   warning     the "Loading ... changed the show" box (caption "Warning") after a load that
#               left a universe out
#   listener    "Problem starting the FileUploader listener" at start-up, TCP 3009 taken
#   wizard      the Add Universe wizard (Ctrl+U)
#   filedialog  the file dialog of Open (Ctrl+O)
# Tessrav4 runs on host A (198.18.0.1) of a lab under its own Xvfb. TESSRA_SIGTERM_RUNS sets
# the number of runs (default 6, one of each kind; 72 for twelve of each); TESSRA_SIGTERM_MS the
# time allowed to end (2000; more for a leak-checking sanitizer run, whose check at exit takes
# longer than the program's own end). A picture of each kind of box is kept.
#   sigterm_modal.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: sigterm_modal.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/freeze_bound.sh"
runs=${TESSRA_SIGTERM_RUNS:-6}
limit=${TESSRA_SIGTERM_MS:-$freeze_ms}
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root for the namespaces"
for t in ip xdotool Xvfb xwd xwdtopnm pnmtopng; do command -v $t >/dev/null || skip "$t missing"; done
[ -x "$bin/Tessrav4" ] || { echo "FAIL: $bin/Tessrav4 missing"; exit 1; }
bin=$(cd "$bin" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)

pre=tsigm$$
work=$(mktemp -d)
chmod 755 "$work"
art=${TESSRA_ARTIFACT_DIR:-$bin/../artifacts}
mkdir -p "$art"
stop() { # pid file
    local pid
    pid=$(cat "$1" 2>/dev/null) || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
    return 1
}
cleanup() {
    [ -n "${tessra:-}" ] && kill -KILL "$tessra" 2>/dev/null
    stop "$work/xvfb.pid" >/dev/null
    wait 2>/dev/null
    TESSRA_LAB=$pre "$src/scripts/lab" down >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; tail -n 40 "$work/tessra.log"
    exit 1
}

TESSRA_LAB=$pre "$src/scripts/lab" up 1 >/dev/null || die "lab"
onA() { ip netns exec ${pre}1 "$@"; }

onA Xvfb -displayfd 3 -screen 0 1600x1000x24 -dpi 96 -noreset -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
echo $! >"$work/xvfb.pid"
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
d=$(head -n1 "$work/display")
[ -n "$d" ] || die "Xvfb did not start"

xdo() { onA env DISPLAY=":$d" xdotool "$@"; }
# Each search has its own limit: now and then a connection to the display gets no answer
# (xdotool waits for ever in XOpenDisplay) while the next one is answered.
window() { # title-regex [seconds]
    timeout "${2:-30}" bash -c 'until id=$(ip netns exec "$1" env DISPLAY="$2" \
        timeout 5 xdotool search --onlyvisible --name "$3" 2>/dev/null | head -n1) && [ -n "$id" ]; do
        sleep 0.1; done; echo "$id"' _ ${pre}1 ":$d" "$1"
}
picture() { # window file
    [ -e "$art/$2" ] && return 0
    onA env DISPLAY=":$d" xwd -id "$1" -silent 2>/dev/null | xwdtopnm 2>/dev/null |
        pnmtopng >"$art/$2" 2>/dev/null || echo "note: no picture $2"
}

cat >"$work/old.tsl" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Tessra version="3.0"><Universes/></Tessra>
EOF
# Universe 0 is no sACN universe: the load leaves it out and says so after loading.
cat >"$work/odd.tsl" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Tessra version="4.0"><Universes><Universe><Generic ID="1" Name="Stage" Universe_Type="0" Description="Universe"/></Universe><Universe><Generic ID="0" Name="Zero" Universe_Type="0" Description="Universe"/></Universe></Universes></Tessra>
EOF
sums=$(md5sum "$work/old.tsl" "$work/odd.tsl")

tessra=
run() { # kind number
    local kind=$1 n=$2 home=$work/home-$2 show= box=
    mkdir -p "$home/.config/VEK lighting" "$home/.local"
    case $kind in
        message) show=$work/old.tsl ;;
        warning) show=$work/odd.tsl ;;
    esac
    [ -n "$show" ] && printf 'LastShow=%s\n' "$show" >"$home/.config/VEK lighting/Tessrav4.conf"
    taker=
    if [ "$kind" = listener ]; then
        (exec ip netns exec ${pre}1 python3 -c 'import socket, time
s = socket.socket(); s.bind(("0.0.0.0", 3009)); s.listen(1); time.sleep(60)') &
        taker=$!
        timeout 30 bash -c 'until ip netns exec "$1" bash -c "exec 3<>/dev/tcp/198.18.0.1/3009" 2>/dev/null; do
            sleep 0.1; done' _ ${pre}1 || die "run $n: 3009 could not be taken"
    fi
    : >"$work/tessra.log"
    (cd "$home" && exec ip netns exec ${pre}1 env -i PATH="$PATH" "${san_env[@]}" HOME="$home" \
        XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local" DISPLAY=":$d" \
        GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
        ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" "$bin/Tessrav4") \
        >"$work/tessra.log" 2>&1 &
    tessra=$!
    main=
    if [ "$kind" = listener ]; then
        # Before the main window: the box of the start-up.
        box=$(window "^Message$" 60) || die "run $n: no listener problem box"
    fi
    # A loaded machine can take long to show the window; a start that hangs leaves its
    # threads' stacks in the log for whoever looks.
    [ "$kind" = listener ] || main=$(window "^Tessra v4 by VEK lighting" 60) || {
        # The subshell execs the program, so its pid is the program's.
        command -v gdb >/dev/null && gdb -p "$tessra" -batch -ex "thread apply all bt 25" \
            2>/dev/null | grep -E "^#|^Thread" | head -120
        echo "--- windows on the display:"
        onA env DISPLAY=":$d" xwininfo -root -tree 2>&1 | grep -E '"[^"]+"' | head -20
        # Whether the main window is mapped, and what xdotool itself says when asked again.
        w=$(onA env DISPLAY=":$d" xwininfo -root -tree 2>/dev/null |
            sed -n 's/^ *\(0x[0-9a-f]*\) "Tessra v4 by VEK lighting.*/\1/p' | head -n1)
        [ -n "$w" ] && onA env DISPLAY=":$d" xwininfo -id "$w" 2>&1 | grep -E "Map State|geometry"
        onA env DISPLAY=":$d" xdotool search --onlyvisible --name "^Tessra v4 by VEK lighting" 2>&1 |
            head -5
        die "run $n: no main window"
    }
    if [ -n "$show" ]; then
        # The last-show offer is titled with the path; Yes loads at once.
        offer=$(window "^$show\$" 15) || die "run $n: no last-show offer"
        xdo windowfocus --sync "$offer" sleep 0.2 key Return
    fi
    case $kind in
        message) box=$(window "^Error$" 15) || die "run $n: no message box" ;;
        settings)
            sleep 0.5
            xdo windowfocus --sync "$main" key --clearmodifiers ctrl+comma
            box=$(window "^Preferences$" 10) || die "run $n: no Preferences window" ;;
        warning) box=$(window "^Warning$" 15) || die "run $n: no warning after the load" ;;
        wizard)
            sleep 0.5
            for _ in 1 2 3; do
                xdo windowfocus --sync "$main" sleep 0.3 key --clearmodifiers ctrl+u
                box=$(window "^Add Universe$" 5) && break
            done
            [ -n "$box" ] || die "run $n: no Add Universe wizard" ;;
        filedialog)
            sleep 0.5
            for _ in 1 2 3; do
                xdo windowfocus --sync "$main" sleep 0.3 key --clearmodifiers ctrl+o
                box=$(window "^Open file$" 5) && break
            done
            [ -n "$box" ] || die "run $n: no file dialog" ;;
   esac
    sleep 0.3
    picture "$box" "sigterm-$kind.png"
    local t0 ms
    t0=$(date +%s%N)
    kill -TERM "$tessra"
    while kill -0 "$tessra" 2>/dev/null; do
        ms=$((($(date +%s%N) - t0) / 1000000))
        [ "$ms" -gt "$limit" ] && break
        sleep 0.02
    done
    ms=$((($(date +%s%N) - t0) / 1000000))
    kill -0 "$tessra" 2>/dev/null && die "run $n ($kind): Tessrav4 did not end within $limit ms of SIGTERM"
    wait "$tessra"; rc=$?; tessra=
    [ "$ms" -gt "${slowest[$kind]:-0}" ] && slowest[$kind]=$ms
    [ -n "$taker" ] && kill "$taker" 2>/dev/null && wait "$taker" 2>/dev/null
    [ "$(md5sum "$work/old.tsl" "$work/odd.tsl")" = "$sums" ] || die "run $n ($kind): a show file changed"
    [ $rc -eq 0 ] || die "run $n ($kind): exit status $rc"
    if grep -E -q "AddressSanitizer|LeakSanitizer|runtime error:|free\(\)|double free|corrupted|Aborted" \
        "$work/tessra.log"; then
        die "run $n ($kind): heap or sanitizer report"
    fi
    echo "run $n: SIGTERM with the $kind box open: exit 0 after $ms ms"
}

kinds=(message settings warning listener wizard filedialog)
declare -A slowest=()
start=$(date +%s)
for n in $(seq 1 "$runs"); do
    run "${kinds[$(((n - 1) % ${#kinds[@]}))]}" "$n"
done
for kind in "${kinds[@]}"; do
    [ -n "${slowest[$kind]:-}" ] && echo "slowest exit with the $kind box open: ${slowest[$kind]} ms"
done
echo "PASS: $runs runs in $(($(date +%s) - start)) s"
