#!/usr/bin/env bash
# A connection between two universes on the plan view survives a save and a reload. Art-Net
# frames over loopback make universes 1 and 2; xdotool selects both with a selection
# rectangle, adds a red "Connection" through the Add Draw Object wizard (key O), saves the
# show (Ctrl-s), quits, starts the program again and takes its offer to load the last show. The red line
# must be drawn on the plan both times. Pictures are kept as artefacts. Run inside a private
# network namespace (scripts/netns).
#   plan_connection.sh BINDIR
# Exit 77 (skipped) without a needed tool.
set -u
bin=${1:?usage: plan_connection.sh BINDIR}
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
for t in Xvfb xdotool xwd xwdtopnm pnmtopng python3; do
    command -v $t >/dev/null || skip "$t missing"
done
for p in Tessrav4 tessra-dmx-sender; do
    [ -x "$bin/$p" ] || { echo "FAIL: $bin/$p missing"; exit 1; }
done
bin=$(cd "$bin" && pwd)
work=$(mktemp -d)
art=${TESSRA_ARTIFACT_DIR:-$bin/../artifacts}
mkdir -p "$art"
plan=(${TESSRA_PLAN_BOX:-478 320 980 718})
show=$work/home/connected.tsl

stop() { # pid file
    local pid
    pid=$(cat "$1" 2>/dev/null) || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
    echo "FAIL: pid $pid did not end within 10 s of SIGTERM"
    kill -KILL "$pid" 2>/dev/null
    return 1
}
cleanup() {
    stop "$work/tessra.pid" >/dev/null
    stop "$work/xvfb.pid" >/dev/null
    wait 2>/dev/null
    [ -n "${TESSRA_KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    tail -n 20 "$work/tessra.log"
    exit 1
}

Xvfb -displayfd 3 -screen 0 1600x1000x24 -dpi 96 -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
echo $! >"$work/xvfb.pid"
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
d=$(head -n1 "$work/display")
[ -n "$d" ] || die "Xvfb did not start"
export DISPLAY=":$d"
home=$work/home
mkdir -p "$home/.config" "$home/.local"

window() { # title [seconds]
    timeout "${2:-30}" bash -c 'until id=$(xdotool search --name "^$1\$" 2>/dev/null |
        head -n1) && [ -n "$id" ]; do sleep 0.2; done; echo "$id"' _ "$1"
}
start() {
    (cd "$home" && exec env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        XDG_DATA_HOME="$home/.local" DISPLAY="$DISPLAY" GDK_BACKEND=x11 NO_AT_BRIDGE=1 \
        GSETTINGS_BACKEND=memory LC_ALL=C.UTF-8 LANG=C.UTF-8 "$bin/Tessrav4") \
        >>"$work/tessra.log" 2>&1 &
    echo $! >"$work/tessra.pid"
    w=$(window "Tessra v4 by VEK lighting.*") || die "no main window"
    sleep 3
}
shot() { # name
    xwd -root -silent | xwdtopnm 2>/dev/null >"$work/$1.ppm" || die "no screenshot"
    pnmtopng <"$work/$1.ppm" >"$art/plan-connection-$1.png" 2>/dev/null
}
red() { # name: red pixels on the plan
    python3 "$here/shotdiff.py" --colour "$work/$1.ppm" "${plan[@]}" 255 0 0
}

start
shot empty
"$bin/tessra-dmx-sender" artnet 127.0.0.1 --universe 1 --universes 2 --fps 20 --frames 40 \
    >"$work/sender.log" 2>&1 || die "the Art-Net sender failed: $(cat "$work/sender.log")"
sleep 2
shot universes
read -r n _ <<<"$(python3 "$here/shotdiff.py" "$work/empty.ppm" "$work/universes.ppm" \
    "${plan[@]}")"
[ "${n:-0}" -gt 100 ] || die "no universes appeared on the plan"
before=$(red universes)

# Both universes in a selection rectangle from corner to corner of the plan.
xdotool mousemove $((plan[0] + 10)) $((plan[1] + 10)) mousedown 1 sleep 0.2
for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((plan[0] + 10 + (plan[2] - plan[0] - 20) * step / 10)) \
        $((plan[1] + 10 + (plan[3] - plan[1] - 20) * step / 10)) sleep 0.05
done
xdotool mouseup 1 sleep 0.5
# Add Draw Object: "Connection" (last kind), "Red" (first colour), the name as offered.
xdotool key o
wiz=$(window "Add Draw Object" 10) || die "no draw-object wizard"
xdotool windowfocus --sync "$wiz" sleep 0.5 key End sleep 0.2 key alt+n sleep 0.5 \
    key Home sleep 0.2 key alt+n sleep 0.5 key alt+f sleep 1
shot drawn
drawn=$(red drawn)
echo "red pixels on the plan: $before before, $drawn with the connection"
[ "$drawn" -gt $((before + 40)) ] || die "the connection is not drawn"

xdotool key --clearmodifiers ctrl+s
dlg=$(window "Save file" 10) || die "no save dialog"
xdotool windowfocus --sync "$dlg" sleep 0.3 key --clearmodifiers ctrl+a type --delay 10 "$show"
xdotool key Return sleep 1
[ -s "$show" ] || die "the show was not saved"
grep -q 'ConnectedItems' "$show" || die "the saved show holds no connection"
stop "$work/tessra.pid" || die "the program did not quit"

# The program offers the show it saved last ("Load <path>?"): Yes.
start
dlg=$(window "$show" 20) || die "no offer to load the last show"
xdotool windowfocus --sync "$dlg" sleep 0.3 key alt+y sleep 3
shot loaded
loaded=$(red loaded)
echo "red pixels on the plan after the load: $loaded"
fail=0
[ "$loaded" -gt $((before + 40)) ] || { echo "FAIL: the loaded connection is not drawn"; fail=1; }
stop "$work/tessra.pid" || fail=1
exit $fail
