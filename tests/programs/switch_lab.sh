#!/usr/bin/env bash
# The 8-port switches in a lab. Host 1 runs Tessrav4, which offers and loads a show of three
# switches (a Pim whose port 3 is in VLAN 12 and whose ports 5 and 6 form a loop, a Tamo whose
# port 2 runs at 100 MBit, a Dov whose port 4 filters Art-Net universes 3 and 7); the user adds
# VLAN 12 with the Add VLAN wizard (Alt-v: ID page, colour page, name page). Simulated
# switches (tessra-nodesim) come up on hosts 2 (Pim, firmware 2.11), 4 (Tamo) and 5 (Dov) with
# their factory settings: each is found by its switch report, compared, the station asks, and
# Enter programs it; the devices' state files must then hold the entries of the show. The Pim
# comes back with what it was given and is compared clean (no question). Its link report logs
# "Port 3 Connected (1GB)" and a loop's "Loop is Back" and "Loop Failed". Host 3 runs a Pim
# on firmware 2.10 that is not in the show: it is created from its report and read without its
# merge outputs, and the read ends without asking again. In the grid, port 1's text typed as
# "Normal | 12 | Auto" is programmed as VLAN 12; a text naming no VLAN is refused with a
# warning and changes nothing. Pictures of the wizard, the
# questions and the switches' grid are kept; the Dov chosen with the other switches in the
# Network Items list shows their common cells (the program must live on).
#   switch_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: switch_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tswl Tessrav4 tessra-nodesim
cleanup() { lab_down tessra sim2 sim3 sim4 sim5; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; grep -v "^Timed Out" "$work/tessra.log" | tail -n 30
    for k in 2 3 4 5; do echo "--- switch $k:"; cat "$work/state$k.txt" 2>/dev/null; done
    echo "--- windows:"
    for w in $(X xdotool search --onlyvisible --name . 2>/dev/null); do X xdotool getwindowname "$w"; done
    exit 1
}

lab_up 5
on() { local k=$1; shift; ip netns exec "$pre$k" "$@"; }
lab_display
mkdir -p "$home/.config/VEK lighting" "$home/.local"
cp "$src/tests/data/Shows/switches.tsl" "$home/switches.tsl"
printf 'LastShow=%s\n' "$home/switches.tsl" >"$home/.config/VEK lighting/Tessrav4.conf"
lab_tessra

switch() { # host model id name [options]: a simulated switch on that host
    local k=$1 model=$2 id=$3 name=$4; shift 4
    on "$k" sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/sim$k.pid" "$bin/tessra-nodesim" \
        --model "$model" --id "$id" --name "$name" --address "198.18.0.$k" \
        --state "$work/state$k.txt" --control "$work/control$k.txt" "$@" >>"$work/sim$k.log" 2>&1 &
}
state() { sed -n "s/^$2=//p" "$work/state$1.txt" 2>/dev/null; }
until_state() { # host key value seconds
    for _ in $(seq 1 $(($4 * 5))); do [ "$(state "$1" "$2")" = "$3" ] && return 0; sleep 0.2; done
    return 1
}
until_some() { # host key seconds: the count is above 0
    for _ in $(seq 1 $(($3 * 5))); do [ "$(state "$1" "$2")" -gt 0 ] 2>/dev/null && return 0; sleep 0.2; done
    return 1
}
logged() { # text seconds: a log line of the station
    for _ in $(seq 1 $(($2 * 5))); do
        grep -qF "Log: $1" "$work/tessra.log" && return 0
        sleep 0.2
    done
    return 1
}
zeros() { printf '0%.0s' $(seq 1 "$1"); }

window "^Tessra v4 by VEK lighting" >/dev/null || die "no main window"
main=$(window "^Tessra v4 by VEK lighting - switches" 30) || die "the show did not load"
sleep 1

# The wizard from the Edit menu (its fifth item that can be chosen, after Add Universe, Add
# Fixture, Add Network Item and Add Tool; Alt-v is the View menu's mnemonic): ID 12 on the first page, the colour page as offered, the name
# "Video".
edit=(${TESSRA_EDIT_MENU:-59 12})
xdo windowfocus --sync "$main" sleep 0.3 mousemove --window "$main" "${edit[@]}" sleep 0.3 click 1
sleep 0.8
picture "$main" switch-edit-menu.png
xdo key Down sleep 0.3 key Down sleep 0.3 key Down sleep 0.3 key Down sleep 0.3 key Down sleep 0.3 key Return
wiz=$(window "^Add VLAN$" 15) || { picture "$main" switch-no-wizard.png; die "Add VLAN opened no wizard"; }
sleep 0.5
# The pages give the focus to Next: the fields are clicked first (wizard coordinates).
idfield=(${TESSRA_WIZARD_ID_FIELD:-190 37})
namefield=(${TESSRA_WIZARD_NAME_FIELD:-147 51})
xdo windowfocus --sync "$wiz" sleep 0.2 mousemove --window "$wiz" "${idfield[@]}" sleep 0.2 click 1
xdo sleep 0.2 key ctrl+a type --delay 30 "12"
picture "$wiz" switch-vlan-wizard-id.png
xdo key Return
sleep 0.8
picture "$wiz" switch-vlan-wizard-colour.png
xdo key Return
sleep 0.8
xdo mousemove --window "$wiz" "${namefield[@]}" sleep 0.2 click 1 sleep 0.2 key ctrl+a \
    type --delay 30 "Video"
picture "$wiz" switch-vlan-wizard-name.png
xdo key Return
for _ in $(seq 1 25); do X xdotool search --name "^Add VLAN$" >/dev/null 2>&1 || break; sleep 0.2; done
X xdotool search --name "^Add VLAN$" >/dev/null 2>&1 && die "the wizard did not finish"
echo "the wizard ended with OK"

# The switches come up with their factory settings; each question is answered with Enter.
printf 'links=0,0,0,0,0,0,0,0\n' >"$work/control2.txt"
printf 'links=0,0,0,0,0,0,0,0\n' >"$work/control3.txt"
switch 2 pim 4711 "Show Pim"
switch 4 tamo 0 "Show Tamo"
switch 5 dov 0 "Show Dov"
for n in 1 2 3; do
    dlg=$(window "^Inequalities Detected for 'Show " 60) || die "question $n did not come"
    title=$(X xdotool getwindowname "$dlg")
    picture "$dlg" "switch-question-$n.png"
    echo "asked: $title"
    xdo windowfocus --sync "$dlg" sleep 0.3 key Return
    sleep 2
done
# Port 3: Normal (code 1), Auto, VLAN 12; ports 5 and 6: Trunk/Loop (code 2) with partners 6, 5.
until_state 2 entry3 "000001000c00$(zeros 20)" 20 || die "the Pim's port 3 was not programmed"
# The station's VLAN list broadcast names the wizard's VLAN.
until_state 2 vlans "12:Video" 10 || die "the VLAN list does not hold VLAN 12 \"Video\""
[ "$(state 2 entry5)" = "000002000600$(zeros 20)" ] || die "the Pim's port 5 is not paired with 6"
[ "$(state 2 entry6)" = "000002000500$(zeros 20)" ] || die "the Pim's port 6 is not paired with 5"
echo "the Pim holds VLAN 12 on port 3 and the loop 5-6"
until_state 4 entry2 "000001010100$(zeros 20)" 20 || die "the Tamo's port 2 was not set to 100 MBit"
echo "the Tamo holds 100 MBit on port 2"
until_state 5 entry4 "0301$(zeros 28)" 20 || die "the Dov's port 4 is not filtering"
table=$(state 5 table)
[ "${table:6:2}" = ff ] && [ "${table:14:2}" = ff ] && [ "${table:8:2}" = f7 ] ||
    die "the Dov's table does not pass exactly universes 3 and 7 on port 4 ($table)"
echo "the Dov filters Art-Net 3 and 7 on port 4"

# The Pim comes back with what it was given: compared clean, no question.
cp "$work/state2.txt" "$work/given2.txt"
stop "$work/sim2.pid" >/dev/null
sleep 10 # lost once its reports are 7 s overdue
switch 2 pim 4711 "Show Pim" --restore "$work/given2.txt"
until_some 2 configs 20 || die "the Pim was not compared again"
sleep 3
X xdotool search --name "^Inequalities Detected for 'Show Pim'" >/dev/null 2>&1 &&
    die "the Pim was not clean after programming"
sleep 5
X xdotool search --name "^Inequalities Detected for 'Show Pim'" >/dev/null 2>&1 &&
    die "the Pim was not clean after programming"
echo "the Pim compares clean"

# Link states from the report.
printf 'links=0,0,3,0,1,1,0,0\n' >"$work/control2.txt"
logged "Port 3 Connected (1GB)" 10 || die "no link message for port 3"
logged "Loop is Back (Port 5 & Port 6)" 5 || die "no loop message"
printf 'links=0,0,3,0,0,1,0,0\n' >"$work/control2.txt"
logged "Loop Failed (Port 5 & Port 6)" 10 || die "no loop failure message"
echo "link and loop changes are logged"

# A Pim on firmware 2.10 that the show does not know: created from its report and read, with
# no merge output asked for and no read sent again.
switch 3 pim 4712 "Old Pim" --version 2.10
until_some 3 configs 20 || die "the old Pim was not read"
sleep 4
first=$(state 3 configs)
sleep 4
[ "$(state 3 configs)" = "$first" ] || die "the old Pim's read was sent again"
[ "$(state 3 selects)" = 0 ] || die "the old Pim was asked for merge outputs"
printf 'links=0,0,0,0,0,0,0,1\n' >"$work/control3.txt"
logged "Port 8 Connected (10MBit)" 10 || die "the old Pim is not a second-generation switch"
echo "the old Pim was read without merge outputs"

# The Pim in the grid (the third switch of the resource tree, after the two without ID), its
# ports tinted by their VLAN: the grid is scrolled down with the wheel, to the ports.
category=(${TESSRA_TREE_CATEGORY:-88 157})
item=(${TESSRA_TREE_PIM:-133 223})
grid=(${TESSRA_GRID_ROW:-1300 450})
tree_item "${category[@]}" "${item[@]}"
xdo mousemove --window "$main" "${grid[@]}" sleep 0.3 click --repeat 12 --delay 60 5 sleep 1
picture "$main" switch-pim-grid.png

# A port's text typed in the grid as the grid shows it: port 1 (Normal, VLAN 1) takes
# "Normal | 12 | Auto", the wizard's VLAN, and Program Network Items writes it to the switch.
# Port 2 is given a text that names no VLAN: a warning says it cannot be read and the port
# keeps what it had.
port1=(${TESSRA_GRID_PORT1:-1497 348})
port2=(${TESSRA_GRID_PORT2:-1497 366})
grid_cell "${port1[@]}" "Normal | 12 | Auto"
sleep 2 # the tool is enabled at the next one-second run
picture "$main" switch-pim-port-text.png
tool=(${TESSRA_PROGRAM_TOOL:-1258 95})
xdo mousemove --window "$main" "${tool[@]}" sleep 0.3 click 1
until_state 2 entry1 "000001000c00$(zeros 20)" 20 ||
    die "the port text \"Normal | 12 | Auto\" did not program VLAN 12 into port 1"
echo "the typed port text programmed VLAN 12 into port 1"
before=$(state 2 entry2)
grid_cell "${port2[@]}" "Normal | Nowhere | Auto"
box=$(window "^Warning$" 10) || die "no word for a port text that cannot be read"
picture "$box" switch-pim-port-text-refused.png
xdo windowfocus --sync "$box" sleep 0.3 key Return
sleep 2
xdo mousemove --window "$main" "${tool[@]}" sleep 0.3 click 1
sleep 3
[ "$(state 2 entry2)" = "$before" ] || die "an unreadable port text changed port 2 ($(state 2 entry2))"
echo "an unreadable port text left port 2 as it was and said so"

# The Network Items page's list: a click on the Dov (its second row) adds it to the Pim chosen
# in the tree, a Ctrl click adds the Tamo (its first row): the grid shows what the three have
# in common, their ports of different kinds left out, and the program lives on.
tab=(${TESSRA_ITEMS_TAB:-541 70})
rows=(${TESSRA_ITEMS_ROWS:-400 150 22})
xdo mousemove --window "$main" "${tab[@]}" sleep 0.3 click 1 sleep 1.5
xdo mousemove --window "$main" "${rows[0]}" $((rows[1] + rows[2])) sleep 0.3 click 1 sleep 1
picture "$main" switch-dov-list.png
xdo mousemove --window "$main" "${rows[0]}" "${rows[1]}" sleep 0.3 keydown ctrl \
    sleep 0.2 click 1 sleep 0.2 keyup ctrl
sleep 2
kill -0 "$(cat "$work/tessra.pid")" 2>/dev/null || die "Tessrav4 ended when the switches were chosen together"
picture "$main" switch-common-grid.png
echo "the Dov, the Pim and the Tamo chosen together share a grid"
echo "pictures kept in $art"
exit 0
