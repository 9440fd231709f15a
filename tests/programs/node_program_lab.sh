#!/usr/bin/env bash
# A device of the show whose settings differ is programmed from the running station. Host A
# (198.18.0.1) runs Tessrav4 under its own Xvfb; host B (198.18.0.2) runs the simulated
# device (tessra-nodesim), first named "Show Name": the station finds it and reads it into
# the show. The device goes away and comes back named "Other": the station verifies it and
# asks "Inequalities Detected for 'Show Name' (ID: 4711)"; Enter (the default answer,
# "Program") must write the show's name back. Then it comes back once more, named "Third";
# Escape dismisses the question, and a click on the tool bar's "Program Network Items" must
# write it. Then Save Template and Load Template from the device's context menu in the
# resource tree. Last, a SIGTERM while a question is open must end the program with exit
# code 0 and write nothing. The device's state file shows what it holds. Pictures of the
# question are kept as artefacts.
#   node_program_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: node_program_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root for the namespaces"
for t in ip xdotool Xvfb xwd xwdtopnm pnmtopng; do command -v $t >/dev/null || skip "$t missing"; done
for b in Tessrav4 tessra-nodesim; do
    [ -x "$bin/$b" ] || { echo "FAIL: $bin/$b missing"; exit 1; }
done
bin=$(cd "$bin" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)

pre=tnprg$$
work=$(mktemp -d)
chmod 755 "$work"
art=${TESSRA_ARTIFACT_DIR:-$bin/../artifacts}
mkdir -p "$art"
. "$(dirname "$0")/lab_host.sh"
cleanup() {
    for p in tessra sim xvfb; do stop "$work/$p.pid" >/dev/null; done
    wait 2>/dev/null
    TESSRA_LAB=$pre "$src/scripts/lab" down >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; tail -n 30 "$work/tessra.log"
    echo "--- device:"; cat "$work/state.txt" 2>/dev/null; tail -n 10 "$work/sim.log"
    exit 1
}

TESSRA_LAB=$pre "$src/scripts/lab" up 2 >/dev/null || die "lab"
onA() { ip netns exec ${pre}1 "$@"; }
onB() { ip netns exec ${pre}2 "$@"; }

onA Xvfb -displayfd 3 -screen 0 1600x1000x24 -dpi 96 -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
echo $! >"$work/xvfb.pid"
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
d=$(head -n1 "$work/display")
[ -n "$d" ] || die "Xvfb did not start"
mkdir -p "$work/home/.config" "$work/home/.local"
(cd "$work/home" && exec ip netns exec ${pre}1 env -i PATH="$PATH" "${san_env[@]}" HOME="$work/home" \
    XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local" DISPLAY=":$d" \
    GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory "$bin/Tessrav4") \
    >"$work/tessra.log" 2>&1 &
echo $! >"$work/tessra.pid"

xdo() { onA env DISPLAY=":$d" xdotool "$@"; }
window() { # title [seconds]: the first window with exactly that title
    timeout "${2:-30}" bash -c 'until id=$(ip netns exec "$1" env DISPLAY="$2" \
        xdotool search --name "^$3\$" 2>/dev/null | head -n1) && [ -n "$id" ]; do
        sleep 0.2; done; echo "$id"' _ ${pre}1 ":$d" "$1"
}
device() { # name: the simulated device comes up on host B under that name
    onB sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/sim.pid" "$bin/tessra-nodesim" \
        --model tolva --id 4711 --name "$1" --address 198.18.0.2 --state "$work/state.txt" \
        >>"$work/sim.log" 2>&1 &
}
state() { sed -n "s/^$1=//p" "$work/state.txt" 2>/dev/null; }
until_state() { # key value seconds
    for _ in $(seq 1 $(($3 * 5))); do [ "$(state "$1")" = "$2" ] && return 0; sleep 0.2; done
    return 1
}
picture() { # window file
    onA env DISPLAY=":$d" xwd -id "$1" -silent 2>/dev/null | xwdtopnm 2>/dev/null |
        pnmtopng >"$art/$2" 2>/dev/null || echo "note: no picture $2"
}
question="Inequalities Detected for .Show Name. \\(ID: 4711\\)"

main=$(window "Tessra v4 by VEK lighting") || die "no main window"
device "Show Name"
# Found through its poll reply and read: the show now holds "Show Name".
sleep 10
stop "$work/sim.pid" >/dev/null
sleep 10 # lost once its poll replies are 7 s overdue

# Back with another name: the station asks.
device "Other"
until_state name Other 5 || die "the device did not start as Other"
dlg=$(window "$question" 90) || die "no question for the changed device"
picture "$dlg" node-program-question.png
xdo windowfocus --sync "$dlg" sleep 0.3 key Return
until_state name "Show Name" 15 || die "Enter on the question did not program the device"
echo "the question's default answer programmed the device: name=$(state name)"

# Back once more; the question is dismissed and the tool programs it.
stop "$work/sim.pid" >/dev/null
sleep 10 # lost once its poll replies are 7 s overdue
device "Third"
until_state name Third 5 || die "the device did not start as Third"
dlg=$(window "$question" 90) || die "no second question"
xdo windowfocus --sync "$dlg" sleep 0.3 key Escape
sleep 3 # the tool is enabled at the next one-second run
[ "$(state name)" = Third ] || die "Escape wrote to the device"
picture "$main" node-program-main.png
# The tool bar's first button in the default layout of a main window that fills the
# screen (1600x1000), in main-window coordinates.
tool=(${TESSRA_PROGRAM_TOOL:-1258 95})
xdo windowfocus --sync "$main" sleep 0.3 mousemove --window "$main" "${tool[@]}" sleep 0.3 click 1
until_state name "Show Name" 15 || die "Program Network Items did not program the device"
echo "Program Network Items programmed the device: name=$(state name)"

# Templates from the device's context menu in the resource tree (the category "Network
# Items", opened, holds the device): Save Template writes its settings without its identity;
# a copy with another backlight, loaded with Load Template, makes the device "loaded from
# file", its next verify asks, and Enter writes the loaded setting.
menu() { # entries counted from the end of the device's menu (Update Firmware is last)
    xdo mousemove --window "$main" "${item[@]}" sleep 0.3 click 1 sleep 0.5 click 3 sleep 1
    for _ in $(seq 1 "$1"); do xdo key Up sleep 0.2; done
    xdo key Return
}
category=(${TESSRA_TREE_CATEGORY:-88 157})
item=(${TESSRA_TREE_ITEM:-133 179})
xdo mousemove --window "$main" "${category[@]}" sleep 0.3 click 1 sleep 0.5 key Right sleep 0.5
menu 6
dlg=$(window "Save node template as" 20) || die "no Save Template dialog"
xdo windowfocus --sync "$dlg" sleep 0.3 key ctrl+a type --delay 20 "$work/rig"
xdo key Return
for _ in $(seq 1 50); do [ -s "$work/rig.ntx" ] && break; sleep 0.2; done
grep -q '<Tessra_Node_Template version="1.0">' "$work/rig.ntx" || die "no template saved"
grep -q 'Backlight="1"' "$work/rig.ntx" || die "the template lacks the backlight"
for who in "Show Name" 4711 198.18.0.2; do
    grep -q "$who" "$work/rig.ntx" && die "the template holds the identity ($who)"
done
echo "Save Template wrote the settings without the identity"
sed 's/Backlight="1"/Backlight="6"/' "$work/rig.ntx" >"$work/dim.ntx"
menu 5
dlg=$(window "Open node template" 20) || die "no Load Template dialog"
xdo windowfocus --sync "$dlg" sleep 0.3 type --delay 20 "$work/dim.ntx"
sleep 0.5
xdo key Return
dlg=$(window "$question" 60) || die "no question after Load Template"
xdo windowfocus --sync "$dlg" sleep 0.3 key Return
until_state backlight 6 15 || die "the loaded template did not reach the device"
[ "$(state name)" = "Show Name" ] || die "Load Template changed the name"
echo "Load Template's backlight programmed: backlight=$(state backlight)"

# A SIGTERM (a logout, a service stop) while the question is open ends the program cleanly
# and writes nothing that was not answered.
sed 's/Backlight="1"/Backlight="3"/' "$work/rig.ntx" >"$work/mid.ntx"
menu 5
dlg=$(window "Open node template" 20) || die "no second Load Template dialog"
xdo windowfocus --sync "$dlg" sleep 0.3 type --delay 20 "$work/mid.ntx"
sleep 0.5
xdo key Return
window "$question" 60 >/dev/null || die "no question after the second Load Template"
fail=0
tessra=$(cat "$work/tessra.pid")
stop "$work/tessra.pid" || fail=1
wait "$tessra"; rc=$?
[ $rc -eq 0 ] || { echo "FAIL: SIGTERM at the open question: exit code $rc"; fail=1; }
sleep 1
[ "$(state backlight)" = 6 ] || { echo "FAIL: the unanswered question wrote to the device"; fail=1; }
echo "SIGTERM at the open question: exit code $rc, backlight=$(state backlight)"
[ $fail -eq 0 ] && echo "PASS"
exit $fail
