#!/usr/bin/env bash
# Position trackers from the wire as objects of the running program. Host A (198.18.0.1) runs
# Tessrav4 with PosiStageNet on and an empty show open; host B (198.18.0.2) runs
# tessra-psn-sender, which names trackers 3 and 4 of "Lab Tracking" and moves them for 8 s.
# While they move, the resource tree's "PSN Trackers" category (opened with a click on its
# expander) shows both with a green or blue status dot. After the sender stops they age:
# within 7 s every dot in the tree is red (Lost): they stay in the show, marked lost. Pictures
# of both states are kept as artefacts.
#   psn_tracker_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: psn_tracker_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tpsn Tessrav4 tessra-psn-sender -- python3
show=$home/stage.tsl
cleanup() { lab_down sender tessra; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() { echo "FAIL: $*"; tail -n 30 "$work/tessra.log"; exit 1; }
lab_up 2

# The display lives on host A with the program, so xdotool and xwd run there too.
lab_display

mkdir -p "$home/.config/VEK lighting" "$home/.local"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0"/>\n' >"$show"
printf 'LastShow=%s\nEnablePSN=1\n' "$show" >"$home/.config/VEK lighting/Tessrav4.conf"
lab_tessra LC_ALL=C.UTF-8 LANG=C.UTF-8
main=$(window "^Tessra v4 by VEK lighting") || die "no main window"
# The last show is offered for seven seconds, then loads; the title then names it.
main=$(window "^Tessra v4 by VEK lighting - stage$" 25) || die "the empty show did not load"
sleep 1
eval "$(X xdotool getwindowgeometry --shell "$main")"
wx=$X; wy=$Y
# The resource tree is the left pane of the default layout (250 pixels wide).
tree=($((wx + 2)) $((wy + 30)) $((wx + 250)) $((wy + HEIGHT - 90)))
shot() { # name
    X xwd -root -silent | xwdtopnm 2>/dev/null >"$work/$1.ppm" || die "no screenshot"
    pnmtopng <"$work/$1.ppm" >"$art/psn-tracker-$1.png" 2>/dev/null
}
pixels() { # picture R G B: pixels of that colour in the tree pane
    python3 "$here/shotdiff.py" --colour "$work/$1.ppm" "${tree[@]}" "$2" "$3" "$4" | cut -d" " -f1
}
shot empty
onB sh -c 'echo $$ >"$1"; exec "$2" 236.10.10.10 --trackers 2 --first-id 3 --name Performer \
    --system "Lab Tracking" --rate 30 --seconds 8' sender "$work/sender.pid" \
    "$bin/tessra-psn-sender" >"$work/sender.log" 2>&1 &
sleep 2
# The expander of the last category, "PSN Trackers" (the tenth row of the tree).
X xdotool mousemove $((wx + 14)) $((wy + 289)) click 1 sleep 1
shot live
live=$(( $(pixels live 0 180 0) + $(pixels live 0 0 180) ))
echo "green and blue tree pixels while the trackers move: $live"
fail=0
[ "$live" -ge 120 ] || { echo "FAIL: the tree shows no live trackers"; fail=1; }

# The sender ends by itself; then the trackers age: Online after 2 s, Lost after 5 s.
for _ in $(seq 1 100); do kill -0 "$(cat "$work/sender.pid")" 2>/dev/null || break; sleep 0.1; done
cat "$work/sender.log"
grep -q "^sent [1-9][0-9]* info and [1-9][0-9]* data datagrams for 2 trackers, 0 failed" \
    "$work/sender.log" || { echo "FAIL: the sender did not send"; fail=1; }
sleep 7
shot lost
red=$(pixels lost 180 0 0)
still=$(( $(pixels lost 0 180 0) + $(pixels lost 0 0 180) ))
echo "tree pixels after the sender stopped: red $red, green and blue $still"
[ "$red" -ge 120 ] || { echo "FAIL: the tree shows no lost trackers"; fail=1; }
[ "$still" -lt 20 ] || { echo "FAIL: the tree still shows live trackers"; fail=1; }

# A clean end: the close asks "Save Changes?".
kill -TERM "$(cat "$work/tessra.pid")"
if ask=$(window "^Exit$" 10); then
    X xdotool windowfocus "$ask" mousemove --window "$ask" 20 20 sleep 0.3 key Return
fi
pid=$(cat "$work/tessra.pid")
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { echo "FAIL: Tessrav4 did not end within 10 s of the close"; fail=1; }
[ $fail -eq 0 ] && echo "PASS" || tail -n 20 "$work/tessra.log"
exit $fail
