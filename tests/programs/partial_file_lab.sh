#!/usr/bin/env bash
# Partial files with a device of the maker on the network. Host A (198.18.0.1) runs Tessrav4
# under its own Xvfb; host B (198.18.0.2) runs the simulated device (tessra-nodesim). The
# station finds and reads it; with it selected in the resource tree, File > Partial Files >
# Partially Save writes a file that holds exactly that one device and no other section. A copy
# with another backlight, loaded with Partially Load (its questions answered), programs the
# device, which then holds the file's backlight, and adds no second device to the show.
#   partial_file_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: partial_file_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tnprt Tessrav4 tessra-nodesim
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

main=$(window "^Tessra v4 by VEK lighting$") || die "no main window"
device "Show Name"
sleep 10 # found through its poll reply and read

file_menu() { # downs [submenu downs]
    xdo windowfocus --sync "$main" key --clearmodifiers F10 sleep 0.5
    for _ in $(seq 1 "$1"); do xdo key Down sleep 0.15; done
    if [ $# -gt 1 ]; then
        xdo key Right sleep 0.4
        for _ in $(seq 1 "$2"); do xdo key Down sleep 0.15; done
    fi
    xdo key Return
}
type_path() { # title path
    local dlg
    dlg=$(window "^$1$" 20) || {
        X xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null |
            pnmtopng >"$art/partial-file-no-dialog.png" 2>/dev/null
        die "no dialog $1"
    }
    xdo windowfocus --sync "$dlg" sleep 0.5 key ctrl+a type --delay 10 "$2"
    xdo sleep 0.3 key Return
}

# The show gets a name first, so that "Save Changes?" can save it.
xdo windowfocus --sync "$main" key --clearmodifiers ctrl+s
type_path "Save file" "$work/show.tsl"
for _ in $(seq 1 50); do [ -s "$work/show.tsl" ] && break; sleep 0.2; done
[ -s "$work/show.tsl" ] || die "the show was not saved"

# The device selected in the resource tree (category "Network Items" opened).
category=(${TESSRA_TREE_CATEGORY:-88 157})
item=(${TESSRA_TREE_ITEM:-133 179})
xdo mousemove --window "$main" "${category[@]}" sleep 0.3 click 1 sleep 0.5 key Right sleep 0.5
xdo mousemove --window "$main" "${item[@]}" sleep 0.3 click 1 sleep 0.5
picture "$main" partial-file-selected.png
file_menu 10 0
type_path "Save file as" "$work/rig"
for _ in $(seq 1 50); do [ -s "$work/rig.tsl" ] && break; sleep 0.2; done
[ -s "$work/rig.tsl" ] || die "Partially Save wrote no rig.tsl"
python3 - "$work/rig.tsl" <<'PY' || die "the partial file is not the selected device alone"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
sections = [c.tag for c in root]
items = root.findall("NetworkItems/NetworkItem")
ok = (root.tag == "Tessra" and root.get("version") == "4.0" and "read-only" not in root.attrib
      and sections == ["NetworkItems"] and len(items) == 1)
print("partial file:", sections, len(items), "device(s)")
sys.exit(0 if ok else 1)
PY
grep -q 'Backlight="1"' "$work/rig.tsl" || die "the partial file lacks the backlight"
sed 's/Backlight="1"/Backlight="6"/' "$work/rig.tsl" >"$work/dim.tsl"

# Partially Load: "Save Changes?" when the show changed since its save (Return: Yes, the show
# has a name), the file, then "Are you sure ...?", whose Ok (bottom right) has no Return: a box
# never makes Ok its default.
file_menu 10 1
ask=$(window "^(Load Partial File|Open file)$" 10) || die "no save question and no file dialog"
if [ "$(xdo getwindowname "$ask")" = "Load Partial File" ]; then
    xdo windowfocus --sync "$ask" sleep 0.3 key Return
fi
type_path "Open file" "$work/dim.tsl"
ask=$(window "^Load Partial File$" 10) || die "no confirmation"
picture "$ask" partial-file-confirm.png
eval "$(xdo getwindowgeometry --shell "$ask")"
xdo mousemove --window "$ask" $((WIDTH - 45)) $((HEIGHT - 28)) sleep 0.3 click 1
until_state backlight 6 20 || die "Partially Load did not program the device"
[ "$(state name)" = "Show Name" ] || die "Partially Load changed the name"
echo "Partially Load programmed the device: backlight=$(state backlight)"

# The show still holds one device.
xdo windowfocus --sync "$main" key --clearmodifiers ctrl+s sleep 2
devices=$(grep -c "<NetworkItem>" "$work/show.tsl")
[ "$devices" = 1 ] || die "the show holds $devices devices after the partial load"

fail=0
tessra=$(cat "$work/tessra.pid")
stop "$work/tessra.pid" || fail=1
wait "$tessra"; rc=$?
[ $rc -eq 0 ] || { echo "FAIL: exit code $rc"; fail=1; }
[ $fail -eq 0 ] && echo "PASS"
exit $fail
