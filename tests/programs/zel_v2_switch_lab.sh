#!/usr/bin/env bash
# A gigabit switch on its V2 firmware (TLV settings) in a lab. Host 1 runs Tessrav4 with a
# show of an 18-port V2 switch: front port 2 Fixed VLAN 12 (the show's VLAN "Video"), front
# port 5 and the ports from front port 6 on Third Party Links with trunk lists, Primary Slave
# Port 3, and long subnet mask and gateway texts (the load notes that they are no addresses and
# keeps them), so the settings need more than one 1200-byte write. Host 2 runs a simulated V2 switch (tessra-nodesim --model zelv2-18) with
# factory settings: the station compares it by a TLV verify, asks, and Enter programs it; the
# write goes out in several datagrams, the verify after it is clean and the simulator holds
# every value. Host 3 runs a V2 switch the show does not know, with settings of its own and
# replies split over two datagrams: it is found from its report and read whole (no compare
# differs afterwards). Pictures are kept.
#   zel_v2_switch_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: zel_v2_switch_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tszv Tessrav4 tessra-nodesim
cleanup() { lab_down tessra sim2 sim3; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; grep -v "^Prop already\|^Timed Out" "$work/tessra.log" | tail -n 60
    echo "--- switch:"; cat "$work/state2.txt" 2>/dev/null
    echo "--- simulator:"; tail -n 20 "$work/sim2.log" 2>/dev/null
    echo "--- windows:"
    for w in $(X xdotool search --onlyvisible --name . 2>/dev/null); do X xdotool getwindowname "$w"; done
    echo "--- found switch:"; cat "$work/state3.txt" 2>/dev/null; tail -n 20 "$work/sim3.log" 2>/dev/null
    exit 1
}

lab_up 3
on() { local k=$1; shift; ip netns exec "$pre$k" "$@"; }
lab_display
mkdir -p "$home/.config/VEK lighting" "$home/.local"
cp "$src/tests/data/Shows/zel-v2-switch.tsl" "$home/zel-v2-switch.tsl"
printf 'LastShow=%s\n' "$home/zel-v2-switch.tsl" >"$home/.config/VEK lighting/Tessrav4.conf"
lab_tessra

state() { sed -n "s/^$2=//p" "$work/state$1.txt" 2>/dev/null; }
until_state() { # host key value seconds
    for _ in $(seq 1 $(($4 * 5))); do [ "$(state "$1" "$2")" = "$3" ] && return 0; sleep 0.2; done
    return 1
}
at_least() { # host key number seconds
    for _ in $(seq 1 $(($4 * 5))); do [ "$(state "$1" "$2")" -ge "$3" ] 2>/dev/null && return 0; sleep 0.2; done
    return 1
}

window "^Tessra v4 by VEK lighting" >/dev/null || die "no main window"
main=$(window "^Tessra v4 by VEK lighting - zel-v2-switch" 30) || die "the show did not load"
# The long mask and gateway are no addresses: the load says so and keeps them.
notes=$(window "^Warning$" 15) || die "the load named no mask or gateway that is no address"
sleep 0.5
close_window "$notes"
for _ in $(seq 1 25); do X xdotool search --onlyvisible --name "^Warning$" >/dev/null 2>&1 || break; sleep 0.2; done
X xdotool search --onlyvisible --name "^Warning$" >/dev/null 2>&1 && die "the load notes did not close"
sleep 1

: >"$work/control2.txt"
on 2 sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/sim2.pid" "$bin/tessra-nodesim" \
    --model zelv2-18 --id 4721 --name "Lab V2" --version 2.03 --address 198.18.0.2 \
    --state "$work/state2.txt" --control "$work/control2.txt" >>"$work/sim2.log" 2>&1 &
until_state 2 name "Lab V2" 10 || die "the simulator did not start"

dlg=$(window "^Inequalities Detected for 'Lab V2'" 60) || die "the switch was not compared"
picture "$dlg" zel-v2-question.png
at_least 2 verifies 1 1 || die "the compare sent no TLV verify"
xdo windowfocus --sync "$dlg" sleep 0.3 key Return
# mode,VLAN,speed, then the 16 trunk entries (untagged first).
until_state 2 port2 "2,12,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0" 30 || die "front port 2 was not programmed"
[ "$(state 2 port5)" = "4,1,0,12,20,30,0,0,0,0,0,0,0,0,0,0,0,0,4094" ] || die "front port 5's trunk list ($(state 2 port5))"
[ "$(state 2 port18)" = "4,1,0,12,112,0,0,0,0,0,0,0,0,0,0,0,0,0,0" ] || die "X2's trunk list ($(state 2 port18))"
[ "$(state 2 primary)" = 3 ] || die "Primary Slave Port was not programmed"
[ "$(state 2 port3)" = "2,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0" ] || die "the slave link port ($(state 2 port3))"
at_least 2 writes 2 10 || die "the long settings did not go out in several datagrams ($(state 2 writes))"
at_least 2 verifies 2 10 || die "no verify followed the write"
grep -q "^port2=" "$work/state2.txt" || die "no state"
sleep 2
X xdotool search --name "^Inequalities Detected for 'Lab V2'" >/dev/null 2>&1 &&
    die "the switch was not clean after programming"
grep -qF "not taken by the switch" "$work/tessra.log" && die "the verify after the write found differences"
echo "the switch holds VLAN 12 on front port 2, the trunk list, the slave port; $(state 2 writes) write datagrams"

# A switch the show does not know, with its own settings and split replies: found and read.
printf 'split=1\ncontrolvlan=7\nport4=4,1,0,12,20,0,0,0,0,0,0,0,0,0,0,0,0,0,99\nport9=2,33,1\n' >"$work/control3.txt"
on 3 sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/sim3.pid" "$bin/tessra-nodesim" \
    --model zelv2-18 --id 4722 --name "Found V2" --version 2.03 --address 198.18.0.3 \
    --state "$work/state3.txt" --control "$work/control3.txt" >>"$work/sim3.log" 2>&1 &
at_least 3 splits 1 30 || die "the new switch was not read"
at_least 3 reads 1 1 || die "the new switch got no TLV read"
sleep 3
X xdotool search --name "^Inequalities Detected for 'Found V2'" >/dev/null 2>&1 &&
    die "the read of the split reply left differences"
[ "$(state 3 writes)" = 0 ] || die "the found switch was written to"
echo "a new switch was read from replies split over two datagrams"
picture "$main" zel-v2-switch.png
# The show's switch in the grid (the first item of the resource tree's network items), its
# ports shown by mode: the grid is scrolled down with the wheel, to the ports.
category=(${TESSRA_TREE_CATEGORY:-88 157})
item=(${TESSRA_TREE_FIRST:-133 179})
grid=(${TESSRA_GRID_ROW:-1300 450})
xdo mousemove --window "$main" "${category[@]}" sleep 0.3 click 1 sleep 0.5 key Right sleep 0.5
xdo mousemove --window "$main" "${item[@]}" sleep 0.3 click 1 sleep 1
xdo mousemove --window "$main" "${grid[@]}" sleep 0.3 click --repeat 14 --delay 60 5 sleep 1
picture "$main" zel-v2-switch-grid.png
# The found switch as read: front port 4 a Third Party Link, rear port 1 Fixed VLAN 33.
found=(${TESSRA_TREE_SECOND:-133 201})
xdo mousemove --window "$main" "${found[@]}" sleep 0.3 click 1 sleep 1
xdo mousemove --window "$main" "${grid[@]}" sleep 0.3 click --repeat 14 --delay 60 5 sleep 1
picture "$main" zel-v2-found-grid.png
echo "pictures kept in $art"
exit 0
