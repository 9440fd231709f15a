#!/usr/bin/env bash
# A CSV patch of 2,000 dimmers over universes 1 to 16 into a show that has one universe,
# "1 sACN", driven as a user does: File > Import > Import Patch, the patch file and its
# adjustment file on the wizard's two pages; in the universe picker, Add Universes runs the
# universe wizard (15 universes, sACN, the first ID it offers: 2), then Auto Match pairs every
# imported universe. The universes made carry the ID of their number and the program's name
# for it ("2 sACN" ... "16 sACN"), Auto Match pairs by ID, and the show saved afterwards holds
# every fixture in the universe of its CSV number at its address; the end message names no
# universe patched to another number. Pictures are kept.
#   patch_import_universes.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: patch_import_universes.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3
stage_home
cat >"$home/stage.tsl" <<'TSL'
<?xml version="1.0" encoding="UTF-8"?>
<Tessra version="4.0"><Universes>
<Universe><Generic ID="1" Name="1 sACN" Universe_Type="0" Description="Universe"/></Universe>
</Universes></Tessra>
TSL
# ID, maker, model, mode, "universe.address": 125 dimmers a universe.
python3 - "$home/rig/rig.csv" <<'PY'
import sys
with open(sys.argv[1], "w", newline="") as f:
    for i in range(2000):
        f.write(f"{i + 1},Test,Dimmer,,{i // 125 + 1}.{i % 125 * 4 + 1}\r\n")
PY
cat >"$home/rig/rig.adj" <<'ADJ'
<?xml version="1.0" encoding="UTF-8"?>
<Tessrav4_Adjustment_File version="1.0" type="csv">
  <ID_Columns><Column ID="0"/></ID_Columns>
  <Manufacturer_Columns><Column ID="1"/></Manufacturer_Columns>
  <Type_Columns><Column ID="2"/></Type_Columns>
  <Mode_Columns><Column ID="3"/></Mode_Columns>
  <Universe_Columns><Column ID="4"/></Universe_Columns>
  <Address_Columns><Column ID="4"/></Address_Columns>
</Tessrav4_Adjustment_File>
ADJ

start_stage
gone() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
until_gone() { for _ in $(seq 1 100); do gone "$1" && return 0; sleep 0.1; done; return 1; }

import_patch "$home/rig/rig.csv" "$home/rig/rig.adj"
picker=$(window "^Pick Universes$" 30) || die "the universe picker did not open"
sleep 0.5
shot patch-universes-picker "$picker"
# The imported list has the focus; Tab passes the available list, Match and Auto Match to
# Add Universes.
xdotool windowfocus --sync "$picker" key Tab sleep 0.2 key Tab sleep 0.2 key Tab sleep 0.2 \
    key Tab sleep 0.2 key space
uwiz=$(window "^Add Universe$" 10) || die "Add Universes did not open the universe wizard"
sleep 0.8
# Clicks inside the universe wizard: the number of universes, and Next (Finish on the last
# page).
: "${COUNT_X:=275}" "${COUNT_Y:=117}" "${NEXT_X:=380}" "${NEXT_Y:=328}"
wnext() { xdotool mousemove --window "$uwiz" "$NEXT_X" "$NEXT_Y" sleep 0.2 click 1 sleep 0.8; }
xdotool mousemove --window "$uwiz" "$COUNT_X" "$COUNT_Y" sleep 0.2 click 1 sleep 0.2 \
    key --clearmodifiers ctrl+a type --delay 40 "15"
sleep 0.3
shot patch-universes-wizard-count "$uwiz"
wnext # the type: sACN, preset
shot patch-universes-wizard-type "$uwiz"
wnext # the first ID it offers
shot patch-universes-wizard-id "$uwiz"
wnext
until_gone "^Add Universe$" || die "the universe wizard did not finish"
sleep 0.8
shot patch-universes-added "$picker"
# Back on Add Universes: Auto Match is the button before it.
xdotool windowfocus --sync "$picker" key --clearmodifiers shift+Tab sleep 0.2 key space
sleep 1
shot patch-universes-matched "$picker"
xdotool windowfocus --sync "$picker" key --clearmodifiers Escape
until_gone "^Pick Universes$" || die "the picker stayed open"
close_message patch-universes-end 60 || die "the import ended without its message"
grep -q "CSV import: 2000 fixtures made, 0 rows skipped, 0 fixtures left unpatched." "$work/tessra.log" ||
    die "the run did not patch every fixture: $(grep 'CSV import' "$work/tessra.log")"
grep -q "of the file is patched to" "$work/tessra.log" &&
    die "universes were patched to another number: $(grep 'Import of' "$work/tessra.log")"

xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+s
for _ in $(seq 1 100); do grep -q "<Fixture>" "$home/stage.tsl" && break; sleep 0.2; done
cp "$home/stage.tsl" "$art/patch-import-universes.tsl"
python3 - "$home/stage.tsl" <<'PY' || die "the show does not patch the fixtures as the file numbers them"
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
universes = sorted((int(g.get("ID")), g.get("Name")) for g in (u.find("Generic") for u in root.iter("Universe")))
assert universes == [(n, f"{n} sACN") for n in range(1, 17)], universes
wrong = []
count = 0
for f in root.find("Fixtures").findall("Fixture"):
    count += 1
    i = int(f.find("Generic").get("ID")) - 1
    part = f.find("Patch_Information/Patch")[0].attrib
    want = (str(i // 125 + 1), str(i % 125 * 4 + 1))
    if (part.get("Universe"), part.get("Address")) != want:
        wrong.append((i + 1, part.get("Universe"), part.get("Address"), want))
assert count == 2000, count
assert not wrong, (len(wrong), wrong[:5])
PY
station_end 20 || die "the program did not end cleanly"
echo "PASS"
