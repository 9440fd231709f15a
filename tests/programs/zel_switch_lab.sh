#!/usr/bin/env bash
# A gigabit switch with slave units in a lab. Host 1 runs Tessrav4 with a show of a 10-port
# switch (front port 3 in VLAN 12, rear ports 1 and 2 a loop pair) and two slave units (unit
# B's port 2 an sACN output of universe 7). Host 2 runs a simulated switch (tessra-nodesim
# --model aster) with two units and factory settings: the station compares it, walks the
# units' ports, asks, and Enter programs it (access password, the 1354-byte block, the unit
# port by its unit-coded index); the simulator then holds the entries and the unit port.
# A third unit that comes up is detected and read (port selects 16-23, 32-39, 48-55, unit
# information for units 1 to 3). Unit B goes: "Lost Slave B" and the switch's status 6; it
# comes back: "Detected Slave B", a clean compare and status 3. Host 3 runs a switch with two
# units that the show does not know: it is made from its report and read, which finds units A
# and B, walks their ports 16-23 and 32-39 and asks both for their information. Pictures are
# kept.
#   zel_switch_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: zel_switch_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tszl Tessrav4 tessra-nodesim
cleanup() { lab_down tessra sim2 sim3; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; grep -v "^Prop already\|^Timed Out" "$work/tessra.log" | tail -n 60
    echo "--- switch:"; cat "$work/state2.txt" 2>/dev/null | grep -v "^unit.\.port[0-9]"
    echo "--- simulator:"; tail -n 20 "$work/sim2.log" 2>/dev/null
    echo "--- windows:"
    for w in $(X xdotool search --onlyvisible --name . 2>/dev/null); do X xdotool getwindowname "$w"; done
    echo "--- new switch:"; grep -v "^unit.\." "$work/state3.txt" 2>/dev/null; tail -n 20 "$work/sim3.log" 2>/dev/null
    exit 1
}

lab_up 3
on() { local k=$1; shift; ip netns exec "$pre$k" "$@"; }
lab_display
mkdir -p "$home/.config/VEK lighting" "$home/.local"
cp "$src/tests/data/Shows/zel-switch.tsl" "$home/zel-switch.tsl"
printf 'LastShow=%s\n' "$home/zel-switch.tsl" >"$home/.config/VEK lighting/Tessrav4.conf"
lab_tessra

state() { sed -n "s/^$2=//p" "$work/state$1.txt" 2>/dev/null; }
until_state() { # host key value seconds
    for _ in $(seq 1 $(($4 * 5))); do [ "$(state "$1" "$2")" = "$3" ] && return 0; sleep 0.2; done
    return 1
}
logged() { # text seconds: a log line of the station
    for _ in $(seq 1 $(($2 * 5))); do
        grep -qF "Log: $1" "$work/tessra.log" && return 0
        sleep 0.2
    done
    return 1
}
traced() { # text seconds: a developer trace of the station
    for _ in $(seq 1 $(($2 * 5))); do
        grep -qF "$1" "$work/tessra.log" && return 0
        sleep 0.2
    done
    return 1
}

window "^Tessra v4 by VEK lighting" >/dev/null || die "no main window"
main=$(window "^Tessra v4 by VEK lighting - zel-switch" 30) || die "the show did not load"
sleep 1

printf 'links=0,0,0,0,0,0,0,0,0,0\nunits=1,1\n' >"$work/control2.txt"
on 2 sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/sim2.pid" "$bin/tessra-nodesim" \
    --model aster --id 4711 --name "Lab Zel" --address 198.18.0.2 \
    --state "$work/state2.txt" --control "$work/control2.txt" >>"$work/sim2.log" 2>&1 &
until_state 2 units AB 10 || die "the simulator did not start"
factory=$(state 2 unitB.port1)

dlg=$(window "^Inequalities Detected for 'Lab Zel'" 60) || die "the switch was not compared"
picture "$dlg" zel-question.png
selects=$(state 2 selects)
case ",$selects," in
*,16,17,18,19,20,21,22,23,32,33,34,35,36,37,38,39,*) ;;
*) die "the compare did not walk the units' ports 16-23 and 32-39 ($selects)" ;;
esac
xdo windowfocus --sync "$dlg" sleep 0.3 key Return
# Front port 3: Normal (1), Auto, VLAN 12; rear ports 1 and 2: Trunk/Loop (2) with partners
# 6 and 5 (counted from 1), auto trunking on.
until_state 2 entry3 "000001000c000100" 30 || die "front port 3 was not programmed"
[ "$(state 2 entry5)" = "0000020006000100" ] || die "rear port 1 is not paired with rear port 2"
[ "$(state 2 entry6)" = "0000020005000100" ] || die "rear port 2 is not paired with rear port 1"
for _ in $(seq 1 50); do [ "$(state 2 unitB.port1)" != "$factory" ] && break; sleep 0.2; done
[ "$(state 2 unitB.port1)" != "$factory" ] || die "unit B's port 2 was not programmed"
[ "$(state 2 unitB.portWrites)" -gt 0 ] 2>/dev/null || die "unit B took no port block"
[ "$(state 2 refused)" = 0 ] || die "the switch refused a block"
echo "the switch holds VLAN 12 on front port 3, the loop and unit B's port 2"

# A third unit comes up: detected, read port by port, asked for its information.
printf 'links=0,0,3,0,0,0,0,0,0,0\nunits=1,1,1\n' >"$work/control2.txt"
logged "Detected Slave C" 20 || die "unit C was not detected"
logged "Port 3 Connected (1GB)" 10 || die "no link message for front port 3"
for _ in $(seq 1 75); do [ "$(state 2 unitinfos)" -ge 3 ] 2>/dev/null && break; sleep 0.2; done
[ "$(state 2 unitinfos)" -ge 3 ] 2>/dev/null || die "the read asked no unit information"
case ",$(state 2 selects)," in
*,48,49,50,51,52,53,54,55,*) ;;
*) die "the read did not walk unit C's ports" ;;
esac
echo "unit C was detected and read"

# Unit B goes and comes back.
printf 'links=0,0,3,0,0,0,0,0,0,0\nunits=1,0,1\n' >"$work/control2.txt"
logged "Lost Slave B" 20 || die "unit B's loss was not logged"
traced "Lab Zel: switch status 6" 5 || die "the switch did not report its missing unit"
picture "$main" zel-lost-unit.png
printf 'links=0,0,3,0,0,0,0,0,0,0\nunits=1,1,1\n' >"$work/control2.txt"
for _ in $(seq 1 100); do
    [ "$(grep -cF "Log: Detected Slave B" "$work/tessra.log")" -ge 1 ] && break
    sleep 0.2
done
logged "Detected Slave B" 1 || die "unit B's return was not logged"
traced "Lab Zel: switch status 3" 20 || die "the switch did not come back to online"
sleep 3
X xdotool search --name "^Inequalities Detected for 'Lab Zel'" >/dev/null 2>&1 &&
    die "the switch was not clean after programming"
echo "unit B was lost and came back; the compare is clean"

# A switch the show does not know, with two units: made from its report, then read.
printf 'links=0,0,0,0,0,0,0,0,0,0\nunits=1,1\n' >"$work/control3.txt"
on 3 sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/sim3.pid" "$bin/tessra-nodesim" \
    --model aster --id 4712 --name "Found Zel" --address 198.18.0.3 \
    --state "$work/state3.txt" --control "$work/control3.txt" >>"$work/sim3.log" 2>&1 &
logged "Detected Slave A" 30 || die "the new switch's unit A was not detected"
logged "Detected Slave B" 5 || die "the new switch's unit B was not detected"
until_state 3 unitinfos 2 20 || die "the new switch's read asked no unit information"
[ "$(state 3 selects)" = "16,17,18,19,20,21,22,23,32,33,34,35,36,37,38,39" ] ||
    die "the read did not walk ports 16-23 and 32-39 once ($(state 3 selects))"
echo "a new switch was read with its units A and B"
picture "$main" zel-switch.png
echo "pictures kept in $art"
exit 0
