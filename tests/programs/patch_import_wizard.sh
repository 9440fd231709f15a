#!/usr/bin/env bash
# The patch import wizard with an MVR scene, driven as a user does: File > Import > Import
# Patch opens "Import Patch File"; its first page picks the patch file, its second the
# adjustment file. The scene is written by Python's zipfile from the public format: three
# fixtures of one GDTF type, one inside a group object, at the addresses 1, 513 and "2.1".
#  1. The remembered adjustment file is gone: the second page starts empty, and Finish runs
#     the MVR import without one: the fixture picker opens with the scene's one type; left
#     unmatched, nothing is imported, no adjustment file is asked for (it would hold nothing)
#     and the end message counts the three skipped.
#  2. New Adjustment File with the MVR file asks at once for a file name (adjust.adj); the
#     file is written with no aliases, and Cancel still remembers it as "LastAdjustFile".
#  3. With the type matched in the picker (Spot, Standard), Finish imports the three fixtures
#     patched s1.1, s2.1 and s2.1, placed at x/10 and -y/10, and the adjustment file keeps the
#     match without its prefix. The show holds fixtures 11 and 12 already: the scene's 11 and
#     12 become 14 and 15 (its free 13 stays), and the end message names both. Renumbered by
#     hand in Properties (13 to 200, 15 to 7), a second import, which asks no picker, updates
#     them by their MVR UID, keeps the IDs set by hand and names them; no duplicates.
#  4. A patch file named ".CSV" says "No valid Patch file selected.".
# The show saved afterwards holds what the plan view shows. Pictures are kept.
#   patch_import_wizard.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: patch_import_wizard.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3
data=$here/../data
conf=$home/.config/VEK\ lighting/Tessrav4.conf
mkdir -p "$home/.config/VEK lighting" "$home/library" "$home/rig"
cp -r "$data/Fixtures/." "$home/library/"
cat >"$home/stage.tsl" <<'TSL'
<?xml version="1.0" encoding="UTF-8"?>
<Tessra version="4.0"><Universes>
<Universe><Generic ID="1" Name="One" Universe_Type="0" Description="Universe"/></Universe>
<Universe><Generic ID="2" Name="Two" Universe_Type="0" Description="Universe"/></Universe>
</Universes>
<UsedFixtures><Fixture Manufacturer="Test" Type="Spot" Mode="Standard"/></UsedFixtures>
<Fixtures>
<Fixture><Generic ID="11" Name="House 11" Manufacturer="Test" Type="Spot" Mode="Standard" Description="Fixture"/></Fixture>
<Fixture><Generic ID="12" Name="House 12" Manufacturer="Test" Type="Spot" Mode="Standard" Description="Fixture"/></Fixture>
</Fixtures></Tessra>
TSL
printf 'LastShow=%s\nFixtureLibraryLocation=%s\nDefaultUniverseType=0\nLastAdjustFile=%s\n' \
    "$home/stage.tsl" "$home/library/fixture.txt" "$home/rig/gone.adj" >"$conf"
python3 - "$home/rig/rig.mvr" "$data/GDTF/description.xml" <<'PY' || die "no MVR file"
import io, sys, zipfile
gdtf = io.BytesIO()
with zipfile.ZipFile(gdtf, "w", zipfile.ZIP_DEFLATED) as z:
    z.write(sys.argv[2], "description.xml")
def fixture(uuid, name, number, address, x, y):
    return f"""<Fixture name="{name}" uuid="{uuid}">
  <Matrix>{{1,0,0}}{{0,1,0}}{{0,0,1}}{{{x},{y},0}}</Matrix>
  <GDTFSpec>Spot.gdtf</GDTFSpec><GDTFMode>Standard</GDTFMode>
  <FixtureID>{number}</FixtureID><UnitNumber>0</UnitNumber>
  <Addresses><Address break="0">{address}</Address></Addresses>
</Fixture>"""
scene = f"""<?xml version="1.0" encoding="UTF-8" standalone="no" ?>
<GeneralSceneDescription verMajor="1" verMinor="5">
<UserData/>
<Scene><AUXData/><Layers><Layer name="Stage" uuid="8A1E3A30-0000-4000-8000-000000000001"><ChildList>
{fixture("8A1E3A30-0000-4000-8000-00000000000A", "Spot left", 11, "1", 2500, -1000)}
<GroupObject name="Truss" uuid="8A1E3A30-0000-4000-8000-000000000002"><ChildList>
{fixture("8A1E3A30-0000-4000-8000-00000000000B", "Spot mid", 12, "513", -3000, 4000)}
</ChildList></GroupObject>
{fixture("8A1E3A30-0000-4000-8000-00000000000C", "Spot right", 13, "2.1", 0, 0)}
</ChildList></Layer></Layers></Scene>
</GeneralSceneDescription>
"""
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("GeneralSceneDescription.xml", scene)
    z.writestr("Spot.gdtf", gdtf.getvalue())
PY
printf 'Test,Dimmer,,1.1\n' >"$home/rig/rig.CSV"
cat >"$home/rig/csv.adj" <<'ADJ'
<?xml version="1.0" encoding="UTF-8"?>
<Tessrav4_Adjustment_File version="1.0" type="csv"/>
ADJ

start_stage

gone() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
until_gone() { for _ in $(seq 1 50); do gone "$1" && return 0; sleep 0.1; done; return 1; }
# Clicks inside the wizard: the Select File button of either page, and the page's other two.
: "${SELECT_X:=303}" "${SELECT_Y:=60}" "${NEW_X:=332}" "${NEW_Y:=183}"
# Clicks inside the fixture picker: the first imported row, the search field, the first mode
# the search leaves, and Match.
: "${ROW_X:=70}" "${ROW_Y:=76}" "${SEARCH_X:=500}" "${SEARCH_Y:=82}" "${MODE_X:=450}" "${MODE_Y:=175}"
: "${MATCH_X:=52}" "${MATCH_Y:=452}"
at() { xdotool mousemove --window "$wiz" "$1" "$2" sleep 0.2 click 1; sleep 0.6; }
forward() { xdotool windowfocus --sync "$wiz" key --clearmodifiers Return; sleep 0.8; }
# F10 opens File; Import is its seventh item that can be chosen (Open Recent is disabled while
# the history is empty), Import Patch the second of its submenu.
open_wizard() {
    local downs
    for downs in 7 8 7 8; do
        xdotool windowfocus --sync "$main" key --clearmodifiers F10 sleep 0.5
        for _ in $(seq 1 "$downs"); do xdotool key Down sleep 0.15; done
        xdotool key Right sleep 0.4 key Down sleep 0.3 key Return
        if wiz=$(window "^Import Patch File$" 5); then sleep 0.8; return 0; fi
        xdotool key Escape sleep 0.3 key Escape sleep 0.3
    done
    return 1
}
pick_patch() { # path: on the first page
    at "$SELECT_X" "$SELECT_Y"
    choose "Select Patch File" "$1" || die "no patch file dialog"
    sleep 0.6
}
runs() { grep -c "MVR import:" "$work/tessra.log"; }
# The end message of a run: its box, dismissed; its text is in the log.
end_box() { # picture
    local box
    box=$(window "^Message$" 15) || die "the import ended without its message"
    sleep 0.5
    shot "$1" "$box"
    xdotool windowfocus --sync "$box" key --clearmodifiers Return
    until_gone "^Message$" || die "the end message stayed"
}
wait_run() { # count
    for _ in $(seq 1 100); do [ "$(runs)" -ge "$1" ] && return 0; sleep 0.1; done
    return 1
}

# 1. No adjustment file: the MVR import runs without one.
open_wizard || die "Import Patch did not open the wizard"
shot patch-wizard-patch-page "$wiz"
pick_patch "$home/rig/rig.mvr"
shot patch-wizard-patch-picked "$wiz"
forward
shot patch-wizard-adjustment-page "$wiz"
forward
picker=$(window "^Pick Fixtures$" 10) || die "Finish with an MVR file did not open the fixture picker"
sleep 0.5
shot patch-wizard-picker-unmatched "$picker"
xdotool windowfocus --sync "$picker" key --clearmodifiers Escape
end_box patch-wizard-end-unmatched
gone "^Save Adjustment File$" || die "the run asked to keep an adjustment file of nothing"
wait_run 1 || die "the MVR import did not finish"
grep -q "Import of rig.mvr: | 0 fixtures made | 0 fixtures updated | 0 fixtures renumbered | 3 skipped: no library fixture is matched to their type" "$work/tessra.log" ||
    die "the end message does not count the skipped: $(grep 'Import of' "$work/tessra.log")"
grep -q "MVR import: 0 fixtures made, 0 updated, 3 skipped." "$work/tessra.log" ||
    die "an unmatched type imported something: $(grep 'MVR import' "$work/tessra.log")"
until_gone "^Import Patch File$" || die "the wizard stayed open"

# 2. New Adjustment File with the MVR file asks at once; Cancel remembers the file.
open_wizard || die "no second wizard"
pick_patch "$home/rig/rig.mvr"
forward
at "$NEW_X" "$NEW_Y"
save=$(window "^Save Adjustment File$" 5) || die "New Adjustment File did not ask for a file name"
sleep 0.5
shot patch-wizard-new-adjustment "$save"
xdotool windowfocus --sync "$save" key --clearmodifiers ctrl+a type --delay 10 "$home/rig/rig.adj"
xdotool sleep 0.3 key Return
for _ in $(seq 1 50); do [ -f "$home/rig/rig.adj" ] && break; sleep 0.1; done
[ -f "$home/rig/rig.adj" ] || die "no adjustment file written"
grep -q 'type="mvr"' "$home/rig/rig.adj" && ! grep -q "<Alias" "$home/rig/rig.adj" ||
    die "the new adjustment file is not an empty MVR one: $(cat "$home/rig/rig.adj")"
sleep 0.5
shot patch-wizard-adjustment-made "$wiz"
xdotool windowfocus --sync "$wiz" key --clearmodifiers Escape
until_gone "^Import Patch File$" || die "Escape did not cancel the wizard"
for _ in $(seq 1 30); do grep -q "^LastAdjustFile=$home/rig/rig.adj$" "$conf" && break; sleep 0.1; done
grep -q "^LastAdjustFile=$home/rig/rig.adj$" "$conf" ||
    die "Cancel did not remember the adjustment file: $(grep LastAdjustFile "$conf")"

# 3. The type matched in the picker: the fixtures come in, and come in again as updates.
open_wizard || die "no third wizard"
pick_patch "$home/rig/rig.mvr"
forward
shot patch-wizard-adjustment-remembered "$wiz"
forward
picker=$(window "^Pick Fixtures$" 10) || die "no fixture picker"
sleep 0.5
# The imported row, then the library's Spot > Standard found by the search field, then Match.
xdotool mousemove --window "$picker" $ROW_X $ROW_Y sleep 0.2 click 1 sleep 0.4
xdotool mousemove --window "$picker" $SEARCH_X $SEARCH_Y sleep 0.2 click 1 sleep 0.2 type --delay 20 "Standard"
sleep 1
shot patch-wizard-picker-search "$picker"
xdotool mousemove --window "$picker" $MODE_X $MODE_Y sleep 0.2 click 1 sleep 0.4
xdotool mousemove --window "$picker" $MATCH_X $MATCH_Y sleep 0.2 click 1 sleep 0.6
shot patch-wizard-picker-matched "$picker"
xdotool windowfocus --sync "$picker" key --clearmodifiers Escape
end_box patch-wizard-end-renumbered
wait_run 2 || die "the matched import did not finish"
grep -q '2 fixtures renumbered |     "Spot left": ID 11 was taken, now 14 |     "Spot mid": ID 12 was taken, now 15 | 0 skipped' "$work/tessra.log" ||
    die "the end message does not name the renumbered: $(grep 'Import of' "$work/tessra.log")"
grep -q "MVR import: 3 fixtures made, 0 updated, 0 skipped." "$work/tessra.log" ||
    die "the import did not make three fixtures: $(grep 'MVR import' "$work/tessra.log")"
grep -q 'Import_Name="Spot.gdtf \[Standard\]" Tessra_Name="Test?Spot?Standard"' "$home/rig/rig.adj" ||
    die "the adjustment file does not hold the match: $(cat "$home/rig/rig.adj")"
[ -f "$home/library/GDTF/OriginalFiles/Spot.gdtf" ] || die "the GDTF file did not reach the library"
sleep 1
shot patch-wizard-plan "$main"
# The Fixtures tab of the main view lists them.
xdotool mousemove --window "$main" 366 69 click 1 sleep 1
shot patch-wizard-fixtures "$main"
# Renumbered by hand in Properties, as a user does: the row in the Fixtures list, then a click
# into the ID value, the new number and Return. Spot right 13 (the scene's own, free number)
# becomes 200, Spot mid 15 becomes 7.
: "${ROW13_X:=345}" "${ROW13_Y:=186}" "${ROW15_X:=345}" "${ROW15_Y:=224}" "${IDCELL_X:=1474}" "${IDCELL_Y:=312}"
renumber() { # row-x row-y id picture
    xdotool mousemove --window "$main" "$1" "$2" sleep 0.2 click 1 sleep 1.2
    xdotool mousemove --window "$main" "$IDCELL_X" "$IDCELL_Y" sleep 0.2 click 1 sleep 0.6
    xdotool key --clearmodifiers ctrl+a sleep 0.2 type --delay 60 "$3"
    xdotool key --clearmodifiers Return sleep 1
    shot "$4" "$main"
}
renumber "$ROW13_X" "$ROW13_Y" 200 patch-wizard-renumbered-200
renumber "$ROW15_X" "$ROW15_Y" 7 patch-wizard-renumbered-7

open_wizard || die "no fourth wizard"
pick_patch "$home/rig/rig.mvr"
forward
forward
# The adjustment file matches the scene's one type: no picker asks again.
end_box patch-wizard-end-updated
gone "^Pick Fixtures$" || die "the fixture picker asked again though the file matches the type"
wait_run 3 || die "the second import did not finish"
grep -q "MVR import: 0 fixtures made, 3 updated, 0 skipped." "$work/tessra.log" ||
    die "the second import did not update by MVR UID: $(grep 'MVR import' "$work/tessra.log")"
# The IDs set by hand stay, and the end message names both; the adjustment file follows them.
grep -q '2 fixtures keep the ID set in the show |     "Spot mid": keeps ID 7 set in the show (the file has 12) |     "Spot right": keeps ID 200 set in the show (the file has 13)' "$work/tessra.log" ||
    die "the re-import does not name the IDs set by hand: $(grep 'Import of' "$work/tessra.log" | tail -n1)"
grep -q 'Import_ID="13" Tessra_ID="200"' "$home/rig/rig.adj" && grep -q 'Import_ID="12" Tessra_ID="7"' "$home/rig/rig.adj" ||
    die "the adjustment file does not follow the hand renumbering: $(cat "$home/rig/rig.adj")"

# 4. An extension in capitals names no import.
open_wizard || die "no fifth wizard"
pick_patch "$home/rig/rig.CSV"
forward
at "$SELECT_X" "$SELECT_Y"
choose "Select Adjustment File" "$home/rig/csv.adj" || die "no adjustment file dialog"
sleep 0.6
forward
box=$(window "^Message$" 10) || die "no message for a .CSV file"
sleep 0.5
shot patch-wizard-no-valid-patch "$box"
grep -q "Log: No valid Patch file selected." "$work/tessra.log" ||
    die "the message is not the one for a .CSV file"
xdotool windowfocus --sync "$box" key --clearmodifiers Return
until_gone "^Message$" || die "the message stayed"

# The saved show holds the three fixtures once each, patched and placed, beside the two it
# had; no two share an ID.
xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do grep -q "<Fixture>" "$home/stage.tsl" && break; sleep 0.2; done
cp "$home/stage.tsl" "$art/patch-import-wizard.tsl"
python3 - "$home/stage.tsl" <<'PY' || die "the show does not hold the imported fixtures"
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
universes = {u.find("Generic").get("ID"): u.find("Generic").get("Name") for u in root.iter("Universe")}
got = []
for f in root.find("Fixtures").findall("Fixture"):
    g = f.find("Generic")
    patch = f.find("Patch_Information/Patch")
    part = patch[0].attrib if patch is not None and len(patch) else {}
    pos = f.find(".//Position").attrib
    got.append((g.get("ID"), g.get("Name"), g.get("Type"), part.get("Universe"), part.get("Address"),
                pos.get("x"), pos.get("y")))
print(got)
imported = sorted(g for g in got if not g[1].startswith("House"))
assert imported == [
    ("14", "Spot left", "Spot", "1", "1", "250.00", "100.00"),
    ("200", "Spot right", "Spot", "2", "1", "0.00", "0.00"),
    ("7", "Spot mid", "Spot", "2", "1", "-300.00", "-400.00"),
], imported
ids = [g[0] for g in got]
assert len(got) == 5 and len(set(ids)) == 5, ids
PY
kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" 2>/dev/null
pid=
echo "PASS"
