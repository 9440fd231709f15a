#!/usr/bin/env bash
# Programming a device whose access password the station does not know. Host A runs
# Tessrav4 with the switches' show (a Pim with ID 4711 at host B's address); host C runs a
# simulated node with the password "secret", host B the Pim with the password "swpass". For each: the device differs
# from the show, the station asks "Inequalities Detected …" and Enter answers "Program". Its
# check is refused once and one "Password" prompt opens within 10 s, and no further check or
# prompt follows while it is open; a wrong password is refused once more with one prompt
# again, and Cancel ends the write with nothing written. Asked again, the right password
# programs the device and no prompt stays open. The devices' state files count the refused
# checks and show what they hold. Pictures of the prompts are kept. DEVICE (node or switch)
# tells which device is tried, so that each run stays short.
#   password_prompt_lab.sh BINDIR DEVICE
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: password_prompt_lab.sh BINDIR DEVICE}
which=${2:?usage: password_prompt_lab.sh BINDIR DEVICE}
case $which in node | switch) ;; *) echo "usage: password_prompt_lab.sh BINDIR node|switch"; exit 2 ;; esac
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tpwpr Tessrav4 tessra-nodesim
cleanup() { lab_down tessra sim2 sim3; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; grep -v "^Timed Out" "$work/tessra.log" | tail -n 30
    for k in 2 3; do echo "--- device $k:"; cat "$work/state$k.txt" 2>/dev/null; done
    echo "--- windows:"
    for w in $(X xdotool search --onlyvisible --name . 2>/dev/null); do X xdotool getwindowname "$w"; done
    picture "${main:-root}" password-prompt-failed.png
    exit 1
}

lab_up 3
lab_display
mkdir -p "$home/.config/VEK lighting" "$home/.local"
cp "$src/tests/data/Shows/switches.tsl" "$home/switches.tsl"
printf 'LastShow=%s\n' "$home/switches.tsl" >"$home/.config/VEK lighting/Tessrav4.conf"
lab_tessra

device() { # host model id name password
    local k=$1
    ip netns exec "$pre$k" sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/sim$k.pid" \
        "$bin/tessra-nodesim" --model "$2" --id "$3" --name "$4" --password "$5" \
        --address "198.18.0.$k" --state "$work/state$k.txt" >>"$work/sim$k.log" 2>&1 &
}
state() { sed -n "s/^$2=//p" "$work/state$1.txt" 2>/dev/null; }
until_state() { # host key value seconds
    for _ in $(seq 1 $(($4 * 5))); do [ "$(state "$1" "$2")" = "$3" ] && return 0; sleep 0.2; done
    return 1
}
prompts() { X xdotool search --onlyvisible --name "^Password$" 2>/dev/null | wc -l; }
# prompt HOST REFUSED HOLD: one prompt within 10 s after the device refused that many checks,
# and still exactly one, with no further check, HOLD seconds later (a refused check was
# resent, and each refusal opened a prompt, within 2 s).
prompt() {
    local dlg
    dlg=$(window "^Password$" 10) || die "no Password prompt (device $1)"
    sleep "$3"
    [ "$(prompts)" -eq 1 ] || die "$(prompts) Password prompts open (device $1)"
    [ "$(state "$1" refusedPasswords)" = "$2" ] ||
        die "device $1 refused $(state "$1" refusedPasswords) checks, not $2"
    echo "$dlg"
}
ask() { # title: the question, answered with Enter (Program)
    local dlg
    dlg=$(window "^Inequalities Detected for '$1'" 60) || die "no question for $1"
    xdo windowfocus --sync "$dlg" sleep 0.3 key Return
}
gone() { for _ in $(seq 1 25); do [ "$(prompts)" -eq 0 ] && return 0; sleep 0.2; done; return 1; }

# run HOST QUESTION PASSWORD CHECK: the loop above for one device; CHECK tells whether it was
# written (status 0) and names what it holds.
run() {
    local k=$1 question=$2 password=$3 dlg
    ask "$question"
    dlg=$(prompt "$k" 1 3) || { echo "$dlg"; exit 1; }
    picture "$dlg" "password-prompt-$k.png"
    xdo windowfocus --sync "$dlg" sleep 0.3 type --delay 30 nope
    xdo key Return
    sleep 0.5
    dlg=$(prompt "$k" 2 1) || { echo "$dlg"; exit 1; }
    # Cancel: the field, Ok, then Cancel in the tab order.
    xdo windowfocus --sync "$dlg" sleep 0.3 key Tab sleep 0.2 key Tab sleep 0.2 key space
    gone || die "the prompt stayed open after Cancel (device $k)"
    sleep 0.5
    $4 && die "Cancel wrote to device $k"
    echo "device $k: a wrong password and Cancel wrote nothing"
    ask "$question"
    dlg=$(prompt "$k" 3 1) || { echo "$dlg"; exit 1; }
    xdo windowfocus --sync "$dlg" sleep 0.3 type --delay 30 "$password"
    xdo key Return
    for _ in $(seq 1 75); do $4 && break; sleep 0.2; done
    $4 || die "the right password did not program device $k"
    gone || die "a prompt stayed open after the right password (device $k)"
    sleep 1
    [ "$(prompts)" -eq 0 ] || die "a prompt came back (device $k)"
    [ "$(state "$k" refusedPasswords)" = 3 ] || die "device $k refused more checks"
    echo "device $k: programmed with the right password, no prompt left open"
}

main=$(window "^Tessra v4 by VEK lighting - switches" 30) || die "the show did not load"

if [ "$which" = node ]; then
# The node: found and read as "Show Name", then back as "Other": the verify differs.
device 3 tolva 4712 "Show Name" secret
until_state 3 name "Show Name" 5 || die "the node did not start"
sleep 6
stop "$work/sim3.pid" >/dev/null
sleep 9 # lost once its poll replies are 7 s overdue
device 3 tolva 4712 Other secret
until_state 3 name Other 5 || die "the node did not start as Other"
node_written() { [ "$(state 3 name)" = "Show Name" ]; }
run 3 "Show Name" secret node_written
else

# The Pim of the show (at 198.18.0.2) comes up with its factory settings under another name.
device 2 pim 4711 "Factory Pim" swpass
until_state 2 name "Factory Pim" 5 || die "the switch did not start"
switch_written() { [ "$(state 2 settings)" -gt 0 ] 2>/dev/null; }
run 2 "Show Pim" swpass switch_written
[ "$(state 2 name)" = "Show Pim" ] || die "the switch holds the name $(state 2 name)"
fi
echo "PASS"
