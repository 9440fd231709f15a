#!/usr/bin/env bash
# A move on the plan view, undone and redone from the keyboard. The Add Draw Object wizard
# (key O) puts a line in the middle of the plan; xdotool drags it with the mouse,
# then presses Ctrl-z and Ctrl-shift-z (the main window's Undo and Redo). The plan's pixels
# after the undo must be those before the drag, after the redo those after it. The pictures
# are kept as artefacts. Run inside a private network namespace (scripts/netns).
#   plan_undo.sh BINDIR
# Exit 77 (skipped) without a needed tool. Not registered yet: in the running program the undo
# does not move the object back.
set -u
bin=${1:?usage: plan_undo.sh BINDIR}
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
for t in Xvfb xdotool xwd xwdtopnm pnmtopng python3; do
    command -v $t >/dev/null || skip "$t missing"
done
for p in Tessrav4; do
    [ -x "$bin/$p" ] || { echo "FAIL: $bin/$p missing"; exit 1; }
done
bin=$(cd "$bin" && pwd)
work=$(mktemp -d)
art=${TESSRA_ARTIFACT_DIR:-$bin/../artifacts}
mkdir -p "$art"
# The plan view's part of the screen in the default layout at 1600 x 1000, 96 dpi.
plan=(${TESSRA_PLAN_BOX:-478 320 980 718})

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
(cd "$home" && exec env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local" DISPLAY="$DISPLAY" GDK_BACKEND=x11 NO_AT_BRIDGE=1 \
    GSETTINGS_BACKEND=memory LC_ALL=C.UTF-8 LANG=C.UTF-8 "$bin/Tessrav4") \
    >"$work/tessra.log" 2>&1 &
echo $! >"$work/tessra.pid"

w=$(timeout 30 bash -c 'until id=$(xdotool search --name "^Tessra v4 by VEK lighting\$" \
    2>/dev/null | head -n1) && [ -n "$id" ]; do sleep 0.2; done; echo "$id"') ||
    die "no main window"
sleep 3

shot() { # name: the whole screen as PPM in the work folder and as PNG among the artefacts
    xwd -root -silent | xwdtopnm 2>/dev/null >"$work/$1.ppm" || die "no screenshot"
    pnmtopng <"$work/$1.ppm" >"$art/plan-undo-$1.png" 2>/dev/null
}
diffbox() { # a b: differing pixels inside the plan box
    python3 "$here/shotdiff.py" "$work/$1.ppm" "$work/$2.ppm" "${plan[@]}"
}

cx=$(((plan[0] + plan[2]) / 2))
cy=$(((plan[1] + plan[3]) / 2))
shot empty
# Add Draw Object (key O) puts a rectangle in the middle of the view.
xdotool mousemove $((plan[0] + 20)) $((plan[3] - 20)) click 1 sleep 0.3 key o
wiz=$(timeout 10 bash -c 'until id=$(xdotool search --name "^Add Draw Object\$" 2>/dev/null |
    head -n1) && [ -n "$id" ]; do sleep 0.2; done; echo "$id"') || die "no draw-object wizard"
xdotool windowfocus --sync "$wiz" sleep 0.5 key Down sleep 0.2 key alt+n sleep 0.5 key alt+n \
    sleep 0.5 key alt+f sleep 1.5
shot universe

# Select it with a click, then picture the plan before the drag.
xdotool mousemove "$cx" "$cy" click 1 sleep 1
shot before
xdotool mousemove "$cx" "$cy" mousedown 1 sleep 0.2
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((cx - 25 * step)) $((cy + 15 * step)) sleep 0.05
done
xdotool mouseup 1 sleep 1
shot moved
read -r moved _ <<<"$(diffbox before moved)"
[ "${moved:-0}" -gt 50 ] || die "the drag moved nothing ($moved pixels changed)"

fail=0
check() { # picture reference what
    local left
    read -r left _ <<<"$(diffbox "$1" "$2")"
    if [ "${left:-0}" -gt 20 ]; then
        echo "FAIL: $3: $left pixels of the plan differ"; fail=1
    else
        echo "$3: the plan matches (${left:-0} pixels differ)"
    fi
}
xdotool key --clearmodifiers ctrl+z sleep 1
shot undone
check undone before "Ctrl-z after the drag"
xdotool key --clearmodifiers ctrl+shift+z sleep 1
shot redone
check redone moved "Ctrl-shift-z after the undo"

stop "$work/tessra.pid" || fail=1
exit $fail
