#!/usr/bin/env bash
# Set Password on the selected devices, driven as a user does. Host A (198.18.0.1) runs
# Tessrav4 under its own Xvfb; hosts B and C run simulated devices (tessra-nodesim) with the
# access password "oldpw"; host D ran one that was found and then stopped. All three are
# selected in the resource tree. Edit > Set Password asks once (entries masked: a picture is
# kept); both online devices take "n3wpass" and the stopped one is sent nothing (tshark on D).
# Nine characters are refused with "New Password to long", Escape cancels: neither sends a
# change. Last, an empty old password (the program's access password, which the accepted
# change made "n3wpass") and "final8ch": both devices accept, so they held the new one.
#   set_password_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: set_password_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tspwd Tessrav4 tessra-nodesim -- tshark
cleanup() { lab_down tessra simB simC simD shark; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; tail -n 30 "$work/tessra.log"
    for h in B C; do echo "--- device $h:"; cat "$work/state$h.txt" 2>/dev/null; done
    exit 1
}

lab_up 4
on() { local h=$1; shift; ip netns exec "$pre$h" "$@"; }
lab_display
lab_tessra

device() { # host id: a simulated device with the password "oldpw" on that host (B=2 ...)
    local n
    n=$(($(printf '%d' "'$1") - 64))
    on "$n" sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/sim$1.pid" "$bin/tessra-nodesim" \
        --model tolva --id "$2" --name "Dev $1" --password oldpw --address "198.18.0.$n" \
        --state "$work/state$1.txt" >>"$work/sim$1.log" 2>&1 &
}
state() { sed -n "s/^$2=//p" "$work/state$1.txt" 2>/dev/null; }
until_state() { # host key value seconds
    for _ in $(seq 1 $(($4 * 5))); do [ "$(state "$1" "$2")" = "$3" ] && return 0; sleep 0.2; done
    return 1
}
# Edit menu: F10 opens File, Right is Edit, Up from no entry is the last (Redo); Undo and
# Scan Network are above, then Set Password.
set_password() {
    xdo windowfocus --sync "$main" key --clearmodifiers F10 sleep 0.5 key Right sleep 0.4 \
        key Up sleep 0.15 key Up sleep 0.15 key Up sleep 0.15 key Up sleep 0.15 key Return
    window "^Set Password  \\(max 8 characters\\)$" 10
}
answer() { # dialog old new key
    xdo windowfocus --sync "$1" sleep 0.3 type --delay 30 "$2"
    xdo key Tab sleep 0.2 type --delay 30 "$3"
    sleep 0.3
    # The first question's picture: both entries show only bullets.
    [ "$4" = Return ] && [ ! -e "$work/pictured" ] && picture "$1" set-password-masked.png &&
        touch "$work/pictured"
    xdo key "$4"
}
closed() { # window id: gone within 5 s
    for _ in $(seq 1 25); do X xdotool getwindowname "$1" >/dev/null 2>&1 || return 0; sleep 0.2; done
    return 1
}

main=$(window "^Tessra v4 by VEK lighting$") || die "no main window"
device B 4711
device C 4712
device D 4713
# Found through their poll replies and read into the show.
for h in B C D; do until_state $h name "Dev $h" 10 || die "device $h did not start"; done
sleep 10
stop "$work/simD.pid" >/dev/null
sleep 10 # lost once its poll replies are 7 s overdue

# The resource tree's "Network Items" category, opened, holds the three devices: the first,
# then Shift+Down twice selects all three.
category=(${TESSRA_TREE_CATEGORY:-88 157})
item=(${TESSRA_TREE_ITEM:-133 179})
xdo mousemove --window "$main" "${category[@]}" sleep 0.3 click 1 sleep 0.5 key Right sleep 0.5
xdo mousemove --window "$main" "${item[@]}" sleep 0.3 click 1 sleep 0.3 \
    key shift+Down sleep 0.2 key shift+Down sleep 0.5
picture "$main" set-password-selected.png

# Nothing reaches the stopped device's host from here on but broadcasts.
on 4 sh -c 'echo $$ >"$1"; exec tshark -i eth0 -f "udp and dst host 198.18.0.4" -w "$2"' _ \
    "$work/shark.pid" "$work/d.pcap" >"$work/shark.log" 2>&1 &
tshark_listening "$work/shark.log"

dlg=$(set_password) || die "Set Password asked nothing"
answer "$dlg" oldpw n3wpass Return
closed "$dlg" || die "the question stayed open after Enter"
for h in B C; do
    until_state $h passwordChanges 1 10 || die "device $h did not take the new password"
done
sleep 1
[ -z "$(window "^Set Password" 1 2>/dev/null)" ] || die "asked a second time"
echo "both online devices took the change after one question"

# Nine characters: refused for the field concerned, nothing sent.
dlg=$(set_password) || die "no second question"
answer "$dlg" n3wpass 123456789 Return
box=$(window "^Message$" 10) || die "nine characters were not refused"
picture "$box" set-password-refused.png
xdo windowfocus --sync "$box" sleep 0.3 key Return
# Escape: nothing sent either.
dlg=$(set_password) || die "no third question"
answer "$dlg" n3wpass other Escape
closed "$dlg" || die "Escape left the question open"
sleep 2
for h in B C; do
    [ "$(state $h passwordChanges)" = 1 ] || die "device $h changed again ($h: refused or cancelled)"
    [ "$(state $h refusedPasswords)" = 0 ] || die "device $h was sent a password"
done
echo "nine characters refused, Escape cancelled: nothing sent"

# The devices hold "n3wpass", and so does the program's access password now: an empty old
# password authenticates with it.
dlg=$(set_password) || die "no fourth question"
answer "$dlg" "" final8ch Return
for h in B C; do
    until_state $h passwordChanges 2 10 || die "device $h refused the program's new access password"
    [ "$(state $h refusedPasswords)" = 0 ] || die "device $h refused a password"
done
echo "both devices held the new password"

stop "$work/shark.pid" >/dev/null
sent=$(tshark -r "$work/d.pcap" -Y "udp.dstport == 6517 && udp.length == 30" 2>/dev/null | wc -l)
[ "$sent" -eq 0 ] || die "the stopped device was sent $sent password request(s)"
echo "the stopped device was sent nothing"

fail=0
tessra=$(cat "$work/tessra.pid")
stop "$work/tessra.pid" || fail=1
wait "$tessra"; rc=$?
[ $rc -eq 0 ] || { echo "FAIL: exit code $rc"; fail=1; }
grep -Eq "oldpw|n3wpass|final8ch|123456789" "$work/tessra.log" &&
    { echo "FAIL: a password text reached the program's output"; fail=1; }
[ $fail -eq 0 ] && echo "PASS"
exit $fail
