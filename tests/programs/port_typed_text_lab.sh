#!/usr/bin/env bash
# A node's port text typed in the grid as the grid shows it, and a fixture ID typed that
# another fixture holds. Host 1 runs Tessrav4 with a show of one node (ID 4711 at 198.18.0.2,
# its Port 1 "Output | Single | 3 sACN") and two fixtures with IDs 7 and 8; host 2 runs the
# node (tessra-nodesim), whose state file shows what it was sent. The station programs the
# show's port; then Port 1 typed as "Output | Single | 33 sACN" and Program Network Items
# write universe 33 (code 0x0321); "Output | Single | sACN 35" writes 35; a text of no port
# form is refused with a warning and the next Program writes universe 35 still, what the
# window shows. Fixture 7's ID typed as 8 is refused with a warning that names the holder, and
# the saved show keeps IDs 7 and 8. Pictures are kept as artefacts.
#   port_typed_text_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: port_typed_text_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tptx Tessrav4 tessra-nodesim
cleanup() { lab_down tessra sim; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; grep -v "^Timed Out" "$work/tessra.log" | tail -n 30
    echo "--- device:"; cat "$work/state.txt" 2>/dev/null; tail -n 10 "$work/sim.log"
    picture "$(X xdotool search --onlyvisible --name "^Tessra v4 by VEK" 2>/dev/null | head -n1)" \
        port-typed-failed.png
    exit 1
}
# The primary universe code of the device's first port (bytes 12-13 of its block).
primary() { state port0 | cut -c7-10; }
until_primary() { # code seconds
    for _ in $(seq 1 $(($2 * 5))); do [ "$(primary)" = "$1" ] && return 0; sleep 0.2; done
    return 1
}

lab_up 2
lab_display
lab_device tolva 4711 "Show Node"
mkdir -p "$home/.config/VEK lighting" "$home/.local" "$home/library"
cp -r "$here/../data/FixtureLibrary/." "$home/library/"
fixture() { # id name
    printf '<Fixture><Generic ID="%s" Name="%s" Manufacturer="Generic" Type="RGB Par" Mode="3ch" Description="Fixture"/></Fixture>' "$1" "$2"
}
{
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0">'
    printf '<Universes><Universe><Generic ID="3" Name="3 sACN" Universe_Type="0" Description="Universe"/></Universe></Universes>'
    printf '<NetworkItems><NetworkItem><Generic ID="4711" Name="Show Node" IP_Address="198.18.0.2" Description="Network Item" Item_Type="VEK Tessra nodetolva"/>'
    printf '<Port><Port_1 Type="Output" Mode="Single"><Primary UniverseID="3" UniverseType="sACN"/></Port_1><Port_2 Type="Disabled"/></Port></NetworkItem></NetworkItems>'
    printf '<UsedFixtures><Fixture Manufacturer="Generic" Type="RGB Par" Mode="3ch"/></UsedFixtures>'
    printf '<Fixtures>%s%s</Fixtures>' "$(fixture 7 "Par left")" "$(fixture 8 "Par right")"
    printf '</Tessra>\n'
} >"$home/stage.tsl"
printf 'LastShow=%s\nFixtureLibraryLocation=%s\n' "$home/stage.tsl" "$home/library/fixture.txt" \
    >"$home/.config/VEK lighting/Tessrav4.conf"
lab_tessra LC_ALL=C.UTF-8 LANG=C.UTF-8
lab_open_last_show "$home/stage.tsl" stage

# The device differs from the show: Enter on the question programs the show's port.
dlg=$(window "^Inequalities Detected for .Show Node. \\(ID: 4711\\)$" 90) ||
    die "no question for the device"
xdo windowfocus --sync "$dlg" sleep 0.3 key Return
until_primary 0303 20 || die "the show's port (universe 3) was not programmed: $(state port0 | cut -c1-12)"
echo "the show's port programmed: universe code $(primary)"

# The node in the resource tree (the category "Network Items", opened), its port cells in the
# grid, scrolled down with the wheel.
category=(${TESSRA_TREE_CATEGORY:-88 157})
item=(${TESSRA_TREE_ITEM:-133 179})
grid=(${TESSRA_GRID_ROW:-1300 450})
port1=(${TESSRA_GRID_PORT1:-1497 564})
tool=(${TESSRA_PROGRAM_TOOL:-1258 95})
tree_item "${category[@]}" "${item[@]}"
xdo mousemove --window "$main" "${grid[@]}" sleep 0.3 click --repeat 12 --delay 60 5 sleep 1
picture "$main" port-typed-grid.png

program() {
    sleep 2 # the tool is enabled at the next one-second run
    xdo mousemove --window "$main" "${tool[@]}" sleep 0.3 click 1
}

for typed in "Output | Single | 33 sACN:0321" "Output | Single | sACN 35:0323"; do
    grid_cell "${port1[@]}" "${typed%:*}"
    sleep 1
    X xdotool search --onlyvisible --name "^Warning$" >/dev/null 2>&1 &&
        die "\"${typed%:*}\" was refused"
    program
    until_primary "${typed##*:}" 20 ||
        die "\"${typed%:*}\" did not program universe code ${typed##*:}: $(primary)"
    echo "\"${typed%:*}\" programmed universe code $(primary)"
done
picture "$main" port-typed-taken.png

grid_cell "${port1[@]}" "Output | Single | no such universe"
box=$(window "^Warning$" 10) || die "no word for a port text that cannot be read"
picture "$box" port-typed-refused.png
xdo windowfocus --sync "$box" sleep 0.3 key Return
writes=$(state portWrites)
program
sleep 4
[ "$(primary)" = 0323 ] || die "an unreadable port text changed what Program writes: $(primary)"
[ "$(state port0 | cut -c1-2)" = 02 ] || die "an unreadable port text disabled the port"
echo "an unreadable port text was refused; Program still writes universe code $(primary) (writes $writes -> $(state portWrites))"

# Fixture 7 (the first of the category "Fixtures", opened) takes ID 8, which fixture 8 holds.
fixtures=(${TESSRA_TREE_FIXTURES:-64 91})
first=(${TESSRA_TREE_FIXTURE:-133 113})
idcell=(${TESSRA_GRID_ID:-1497 312})
tree_item "${fixtures[@]}" "${first[@]}"
picture "$main" port-typed-fixture.png
grid_cell "${idcell[@]}" 8
box=$(window "^Warning$" 10) || die "no word for a fixture ID another fixture holds"
picture "$box" port-typed-id-refused.png
xdo windowfocus --sync "$box" sleep 0.3 key Return
xdo windowfocus --sync "$main" key --clearmodifiers ctrl+s
# The program's save writes every section; the show as written here has no Groups.
for _ in $(seq 1 50); do grep -q "<Groups" "$home/stage.tsl" && break; sleep 0.2; done
grep -q "<Groups" "$home/stage.tsl" || die "Ctrl+S did not save the show"
cp "$home/stage.tsl" "$art/port-typed-saved.tsl"
ids=$(grep -o '<Generic ID="[0-9]*" Name="Par [a-z]*"' "$home/stage.tsl" | sed 's/.*ID="\([0-9]*\)" Name="\(.*\)"/\2=\1/' | sort | tr '\n' ' ')
[ "$ids" = "Par left=7 Par right=8 " ] || die "the saved fixture IDs are $ids"
echo "a fixture ID another fixture holds was refused; the show keeps $ids"
echo "pictures kept in $art"
echo "PASS"
exit 0
