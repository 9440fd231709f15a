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
. "$(dirname "$0")/lab_host.sh"
lab_init tnprg Tessrav4 tessra-nodesim
cleanup() { lab_down tessra sim; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; tail -n 30 "$work/tessra.log"
    echo "--- device:"; cat "$work/state.txt" 2>/dev/null; tail -n 10 "$work/sim.log"
    exit 1
}

lab_up 2
lab_display
lab_tessra

device() { lab_device tolva 4711 "$1"; } # the device comes up under that name
question="Inequalities Detected for .Show Name. \\(ID: 4711\\)"

main=$(window "^Tessra v4 by VEK lighting$") || die "no main window"
device "Show Name"
# Found through its poll reply and read: the show now holds "Show Name".
sleep 10
stop "$work/sim.pid" >/dev/null
sleep 10 # lost once its poll replies are 7 s overdue

# Back with another name: the station asks.
device "Other"
until_state name Other 5 || die "the device did not start as Other"
dlg=$(window "^$question$" 90) || die "no question for the changed device"
picture "$dlg" node-program-question.png
xdo windowfocus --sync "$dlg" sleep 0.3 key Return
until_state name "Show Name" 15 || die "Enter on the question did not program the device"
echo "the question's default answer programmed the device: name=$(state name)"

# Back once more; the question is dismissed and the tool programs it.
stop "$work/sim.pid" >/dev/null
sleep 10 # lost once its poll replies are 7 s overdue
device "Third"
until_state name Third 5 || die "the device did not start as Third"
dlg=$(window "^$question$" 90) || die "no second question"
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
menu() { # entries counted from the end of the device's menu (Update Firmware is last,
          # Disable RDM Communication fourth, Partially Save fifth)
    xdo mousemove --window "$main" "${item[@]}" sleep 0.3 click 1 sleep 0.5 click 3
    menu_up
    for _ in $(seq 1 "$1"); do xdo key Up sleep 0.2; done
    xdo key Return
    menu_gone
}
category=(${TESSRA_TREE_CATEGORY:-88 157})
item=(${TESSRA_TREE_ITEM:-133 179})
xdo mousemove --window "$main" "${category[@]}" sleep 0.3 click 1 sleep 0.5 key Right sleep 0.5
menu 8
dlg=$(window "^Save node template as$" 20) || die "no Save Template dialog"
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
menu 7
dlg=$(window "^Open node template$" 20) || die "no Load Template dialog"
xdo windowfocus --sync "$dlg" sleep 0.3 type --delay 20 "$work/dim.ntx"
sleep 0.5
xdo key Return
dlg=$(window "^$question$" 60) || die "no question after Load Template"
xdo windowfocus --sync "$dlg" sleep 0.3 key Return
until_state backlight 6 15 || die "the loaded template did not reach the device"
[ "$(state name)" = "Show Name" ] || die "Load Template changed the name"
echo "Load Template's backlight programmed: backlight=$(state backlight)"

# A SIGTERM (a logout, a service stop) while the question is open ends the program cleanly
# and writes nothing that was not answered.
sed 's/Backlight="1"/Backlight="3"/' "$work/rig.ntx" >"$work/mid.ntx"
menu 7
dlg=$(window "^Open node template$" 20) || die "no second Load Template dialog"
xdo windowfocus --sync "$dlg" sleep 0.3 type --delay 20 "$work/mid.ntx"
sleep 0.5
xdo key Return
window "^$question$" 60 >/dev/null || die "no question after the second Load Template"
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
