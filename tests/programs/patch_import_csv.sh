#!/usr/bin/env bash
# The CSV patch import, driven as a user does: File > Import > Import Patch, then the patch file
# and its adjustment file chosen on the import wizard's two pages. A first import into a show without
# universes names universes 1 and 2: the universe picker opens, Auto Match makes them, "1 sACN" and
# "2 sACN" on IDs 1 and 2 (one
# sACN membership each in `ip maddr`), Add Universes opens the universe wizard (cancelled) and
# Cancel keeps them. A second import of a rig written
# by Python's csv module (CR LF ends, quoted cells) resolves every fixture type and universe
# by its aliases, so no picker opens. The show saved afterwards holds the rig's fixtures with
# their IDs, the three-part bar patched "-,-,1 sACN.101" (last part only), the Y positions
# 0 and 10 mirrored to 10 and 0, and the first import's dimmers in universes 1 and 2; the log
# names what each run made. Pictures are kept.
#   patch_import_csv.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: patch_import_csv.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3
data=$here/../data
stage_home
# The rig as a spreadsheet exports it, and what an earlier import learnt about it.
python3 - "$home/rig/rig.csv" <<'PY'
import csv, sys
rows = [
    ["Fixture ID", "Maker", "Model", "Mode", "Patch", "Name", "Position", "Y (m)"],
    ["#101", "Acme", "Big Bar", "Cells, three", "Stage.101", "Bar, left", "Truss 1", "0"],
    ["#102", "Acme", "Big Bar", "Cells, three", "Stage.111", "Bar, right", "Truss 1", "10"],
    ["#103", "Test", "Dimmer", "", "Stage.121", "", "Floor", "5m"],
]
with open(sys.argv[1], "w", newline="", encoding="utf-8") as f:
    csv.writer(f).writerows(rows)
PY
sed -e 's|<Fixture_Aliases/>|<Fixture_Aliases><Alias Import_Name="Acme?Big Bar?\&quot;Cells, three\&quot;" Tessra_Name="Test?Bar?3 Cells"/></Fixture_Aliases>|' \
    -e 's|<Universe_Aliases/>|<Universe_Aliases><Alias Import_Name="Stage" Tessra_Name="1 sACN"/></Universe_Aliases>|' \
    "$data/ImportFile/rig.adj" >"$home/rig/rig.adj"
grep -q 'Tessra_Name="Test?Bar?3 Cells"' "$home/rig/rig.adj" || die "the adjustment file was not prepared"
printf 'Test,Dimmer,,1.1\nTest,Dimmer,,2.1\n' >"$home/rig/dimmers.csv"
cat >"$home/rig/dimmers.adj" <<'ADJ'
<?xml version="1.0" encoding="UTF-8"?>
<Tessrav4_Adjustment_File version="1.0" type="csv">
  <Universe_Columns><Column ID="3"/></Universe_Columns>
  <Address_Columns><Column ID="3"/></Address_Columns>
  <Mode_Columns><Column ID="2"/></Mode_Columns>
  <Type_Columns><Column ID="1"/></Type_Columns>
  <Manufacturer_Columns><Column ID="0"/></Manufacturer_Columns>
</Tessrav4_Adjustment_File>
ADJ

# An interface of the private namespace (the lab's addresses), for the sACN groups to be
# joined on; the program reads its interfaces at start.
ip link add tsimport0 type veth peer name tsimport1 2>/dev/null &&
    ip addr add 198.18.0.9/24 dev tsimport0 && ip link set tsimport1 up && ip link set tsimport0 up ||
    { echo "SKIP: no lab interface"; exit 77; }
start_stage

import_patch "$home/rig/dimmers.csv" "$home/rig/dimmers.adj"
picker=$(window "^Pick Universes$" 10) || die "the universe picker did not open"
sleep 0.5
shot patch-import-universe-picker "$picker"
# The imported list has the focus; Tab passes the available list and Match to Auto Match.
xdotool windowfocus --sync "$picker" key Tab sleep 0.2 key Tab sleep 0.2 key Tab sleep 0.2 key space
sleep 1
shot patch-import-auto-match "$picker"
# Add Universes, the next button, runs the program's universe wizard over the picker; a
# cancelled wizard adds nothing.
xdotool windowfocus --sync "$picker" key Tab sleep 0.2 key space
uwiz=$(window "^Add Universe$" 10) || die "Add Universes did not open the universe wizard"
sleep 0.5
shot patch-import-add-universes "$uwiz"
xdotool windowfocus --sync "$uwiz" key --clearmodifiers Escape
for _ in $(seq 1 50); do xdotool search --onlyvisible --name "^Add Universe$" >/dev/null 2>&1 || break; sleep 0.1; done
xdotool windowfocus --sync "$picker" key Escape
for _ in $(seq 1 50); do xdotool search --onlyvisible --name "^Pick Universes$" >/dev/null 2>&1 || break; sleep 0.1; done
close_message patch-import-end-dimmers || die "the import ended without its message"
grep -q "CSV import: 2 fixtures made, 0 rows skipped, 0 fixtures left unpatched." "$work/tessra.log" ||
    die "the first run did not patch its dimmers into the universes Auto Match made"
# One membership per sACN universe Auto Match made.
for group in 239.255.0.1 239.255.0.2; do
    line=$(ip maddr show dev tsimport0 | grep -E "inet +${group//./\\.}( |$)")
    n=$(printf '%s' "$line" | grep -c .)
    [ "$n" -eq 1 ] || die "$group joined $n times: $(ip maddr show dev tsimport0 | tr '\n' ' ')"
    printf '%s' "$line" | grep -q "users [2-9]" && die "$group joined twice: $line"
done

import_patch "$home/rig/rig.csv" "$home/rig/rig.adj"
# No picker: the aliases resolve everything.
sleep 2
if xdotool search --onlyvisible --name "^Pick (Fixtures|Universes)$" >/dev/null 2>&1; then
    shot patch-import-picker "$(xdotool search --onlyvisible --name '^Pick' | head -n1)"
    die "a picker opened though the aliases resolve every key"
fi
close_message patch-import-end-rig || die "the import ended without its message"
shot patch-import-csv "$main"

# Ctrl+S saves the loaded show over its file.
xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do grep -q "<Fixture>" "$home/stage.tsl" && break; sleep 0.2; done
cp "$home/stage.tsl" "$art/patch-import-csv.tsl"
python3 - "$home/stage.tsl" <<'PY' || die "the show does not hold the imported fixtures"
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
fixtures = []
for f in root.iter("Fixture"):
    g = f.find("Generic")
    parts = [p.attrib for p in f.find("Patch_Information").find("Patch")]
    pos = f.find(".//Position")
    fixtures.append((g.get("ID"), g.get("Type"), [p.get("Address") for p in parts],
                     (pos.attrib if pos is not None else {}).get("y"),
                     (parts[-1].get("Universe"), parts[-1].get("Address"))))
print(fixtures)
assert len(fixtures) == 5, fixtures
rig = {f[0]: f for f in fixtures if f[0] in ("101", "102", "103")}
assert sorted(rig) == ["101", "102", "103"], fixtures
assert rig["101"][1] == "Bar" and rig["103"][1] == "Dimmer", rig
# The bar's first two parts unpatched, the last one at 1 sACN.101.
addresses = rig["101"][2]
assert len(addresses) == 3 and addresses[0] in (None, "-1", "0") and rig["101"][4] == ("1", "101"), rig
# Y 0, 10 and 5 mirrored about 5.
assert [rig[i][3] for i in ("101", "102", "103")] == ["10.00", "0.00", "5.00"], rig
dimmers = sorted(f[4] for f in fixtures if f[0] not in rig)
assert dimmers == [("1", "1"), ("2", "1")], dimmers
PY
grep -q "CSV import: 3 fixtures made, 0 rows skipped, 0 fixtures left unpatched." "$work/tessra.log" ||
    die "the log does not name what the run made"
kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" 2>/dev/null
pid=
echo "PASS"
