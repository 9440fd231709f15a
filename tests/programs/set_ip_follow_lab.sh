#!/usr/bin/env bash
# Set IP Address to devices of the firmware update channel, one that does not take the new
# address and one that does. Host A runs Tessrav4; hosts B and C run tessra-nodesim --model
# updater ("Lab Quenby" serial 11 at .2, "Lab Tolva" serial 12 at .3), found by Scan Network.
# B is sent 198.18.0.12 and keeps answering from .2: within a few seconds the log says that it
# did not take the address, and its item is back at .2, so a later scan finds no new device.
# C is sent 198.18.0.13 and moves there (the test moves its address): nothing is logged and
# its item stays at .13, so a later scan finds no new device either.
#   set_ip_follow_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: set_ip_follow_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tsipf Tessrav4 tessra-nodesim
cleanup() { lab_down tessra simb simc; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; tail -n 40 "$work/tessra.log"
    echo "--- devices:"; cat "$work/b.state" "$work/c.state" 2>/dev/null
    picture "${main:-root}" set-ip-follow-failed.png
    exit 1
}

lab_up 3
lab_display
sim() { # HOST NAME ADDRESS PLATFORM SERIAL
    local h=${1,,}
    "on$1" sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/sim$h.pid" "$bin/tessra-nodesim" \
        --model updater --name "$2" --address "$3" --platform "$4" --serial "$5" \
        --state "$work/$h.state" >"$work/$h.log" 2>&1 &
}
sim B "Lab Quenby" 198.18.0.2 262 11
lab_tessra LC_ALL=C.UTF-8 LANG=C.UTF-8
main=$(window "^Tessra v4 by VEK lighting") || die "no main window"
sleep 3
scan() { # Edit menu, from its end upwards: Redo, Undo, Scan Network
    xdo windowfocus --sync "$main" key --clearmodifiers alt+e sleep 0.8 key Up sleep 0.2 \
        key Up sleep 0.2 key Up sleep 0.2 key Return
}
found() { # count of "new device" lines for that device
    grep -c "Update channel: new device $1" "$work/tessra.log"
}
until_found() {
    for _ in $(seq 1 50); do [ "$(found "$1")" -ge 1 ] && return 0; sleep 0.2; done
    return 1
}
scan
until_found "Lab Quenby (198.18.0.2)" || die "Scan Network did not find B"
sim C "Lab Tolva" 198.18.0.3 259 12
sleep 1
scan
until_found "Lab Tolva (198.18.0.3)" || die "Scan Network did not find C"
sleep 2

# The devices' menu in the resource tree (category "Network Items", opened): Set IP Address
# is the entry above the last one (Update Firmware).
category=(${TESSRA_TREE_CATEGORY:-88 157})
row() { echo "${TESSRA_TREE_ITEM_X:-133} $((${TESSRA_TREE_ITEM_Y:-179} + ($1 - 1) * ${TESSRA_TREE_ROW_H:-22}))"; }
xdo mousemove --window "$main" "${category[@]}" sleep 0.3 click 1 sleep 0.5 key Right sleep 0.5
field_y=(97 143 190)
set_ip() { # ROW ADDRESS: Static, the address, 255.255.255.0, no gateway, OK
    local at dialog i=0 value
    read -r -a at <<<"$(row "$1")"
    xdo mousemove --window "$main" "${at[@]}" sleep 0.3 click 1 sleep 0.5 click 3
    menu_up
    xdo key Up sleep 0.2 key Up sleep 0.2 key Return
    dialog=$(window "^Configure IP Settings$" 20) || die "Set IP Address asked nothing (row $1)"
    sleep 0.5
    xdo windowfocus --sync "$dialog" sleep 0.3
    for value in "$2" 255.255.255.0 0.0.0.0; do
        xdo mousemove --window "$dialog" 180 "${field_y[$i]}" click 1 sleep 0.2 key ctrl+a type "$value"
        sleep 0.2
        i=$((i + 1))
    done
    xdo mousemove --window "$dialog" 215 236 click 1
}
configured() { sed -n 's/^configured=//p' "$work/$1.state"; }
said() { grep -c "Log: Set IP: $1 did not take the address" "$work/tessra.log"; }

# B: sent .12, keeps answering from .2.
set_ip 1 198.18.0.12
for _ in $(seq 1 50); do [ "$(configured b)" = 198.18.0.12 ] && break; sleep 0.2; done
[ "$(configured b)" = 198.18.0.12 ] || die "B was not sent 198.18.0.12"
for _ in $(seq 1 50); do [ "$(said "Lab Quenby")" -ge 1 ] && break; sleep 0.2; done
grep -q "Log: Set IP: Lab Quenby did not take the address 198.18.0.12; it still answers from 198.18.0.2" \
    "$work/tessra.log" || die "the log does not say that B did not take the address"
echo "B did not take its address and the log says so"
sleep 3 # the check's scan ends

# C: sent .13, moves there before the check asks.
set_ip 2 198.18.0.13
for _ in $(seq 1 50); do [ "$(configured c)" = 198.18.0.13 ] && break; sleep 0.2; done
[ "$(configured c)" = 198.18.0.13 ] || die "C was not sent 198.18.0.13"
onC ip addr add 198.18.0.13/24 dev eth0
onC ip addr del 198.18.0.3/24 dev eth0
sleep 4.5
[ "$(said "Lab Tolva")" -eq 0 ] || die "the log says that C, which moved, did not take its address"
echo "C took its address and nothing was logged"

# A later scan finds both where their items are: no new device for either.
scan
sleep 3
picture "$main" set-ip-follow.png
[ "$(found "Lab Quenby")" -eq 1 ] || die "B, answering from .2, was made a second time"
[ "$(found "Lab Tolva")" -eq 1 ] || die "C, answering from .13, was made a second time"
[ "$(said "Lab Quenby")" -eq 1 ] || die "B's refusal was logged again"
echo "PASS"
