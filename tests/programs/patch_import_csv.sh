#!/usr/bin/env bash
# The CSV patch import, driven as a user does: File > Import > Import Patch, the patch file (a
# rig written by Python's csv module, CR LF ends, quoted cells) and its adjustment file chosen
# in the file dialogs. The file's aliases resolve every fixture type and universe, so no
# picker opens; the show saved afterwards holds the three fixtures with their IDs, the
# three-part bar patched "-,-,Stage.101" (last part only) and the Y positions 0 and 10
# mirrored to 10 and 0; the log names what the run made. Pictures are kept.
#   patch_import_csv.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: patch_import_csv.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3
data=$here/../data
mkdir -p "$home/.config/VEK lighting" "$home/library" "$home/rig"
cp -r "$data/Fixtures/." "$home/library/"
cat >"$home/stage.tsl" <<'TSL'
<?xml version="1.0" encoding="UTF-8"?>
<Tessra version="4.0">
  <Universes>
    <Universe>
      <Generic ID="1" Name="Stage" Universe_Type="0" Description="Universe"/>
    </Universe>
  </Universes>
</Tessra>
TSL
printf 'LastShow=%s\nFixtureLibraryLocation=%s\n' "$home/stage.tsl" "$home/library/fixture.txt" \
    >"$home/.config/VEK lighting/Tessrav4.conf"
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
    -e 's|<Universe_Aliases/>|<Universe_Aliases><Alias Import_Name="Stage" Tessra_Name="Stage"/></Universe_Aliases>|' \
    "$data/ImportFile/rig.adj" >"$home/rig/rig.adj"
grep -q 'Tessra_Name="Test?Bar?3 Cells"' "$home/rig/rig.adj" || die "the adjustment file was not prepared"

env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory "$bin/Tessrav4" >"$work/tessra.log" 2>&1 &
pid=$!
main=$(window "^Tessra v4 by VEK lighting - stage" 30) || die "the show did not load"
sleep 2

choose() { # title path: types the path into the file dialog of that title
    local dlg
    dlg=$(window "^$1$" 10) || return 1
    xdotool sleep 0.5 windowfocus --sync "$dlg" key --clearmodifiers ctrl+l sleep 0.3 \
        type --delay 10 "$2"
    xdotool sleep 0.3 key Return
}
# F10 opens File; Import is its seventh item that can be chosen (Open Recent is disabled while
# the history is empty), Import Patch the second of its submenu.
opened=
for downs in 7 8; do
    xdotool windowfocus --sync "$main" key --clearmodifiers F10 sleep 0.5
    for _ in $(seq 1 "$downs"); do xdotool key Down sleep 0.15; done
    xdotool key Right sleep 0.4 key Down sleep 0.3 key Return
    if window "^Select Patch File$" 5 >/dev/null; then opened=1; break; fi
    xdotool key Escape sleep 0.3 key Escape sleep 0.3
done
[ -n "$opened" ] || die "Import Patch did not ask for a patch file"
choose "Select Patch File" "$home/rig/rig.csv" || die "no patch file dialog"
choose "Select Adjustment File" "$home/rig/rig.adj" || die "no adjustment file dialog"
# No picker: the aliases resolve everything.
sleep 2
if xdotool search --onlyvisible --name "^Pick (Fixtures|Universes)$" >/dev/null 2>&1; then
    shot patch-import-picker "$(xdotool search --onlyvisible --name '^Pick' | head -n1)"
    die "a picker opened though the aliases resolve every key"
fi
shot patch-import-csv "$main"

# Ctrl+S saves the loaded show over its file.
xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do grep -q "<Fixture>" "$home/stage.tsl" && break; sleep 0.2; done
cp "$home/stage.tsl" "$art/patch-import-csv.tsl"
python3 - "$home/stage.tsl" <<'PY' || die "the show does not hold the imported fixtures"
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
found = {}
for f in root.iter("Fixture"):
    g = f.find("Generic")
    parts = [p.attrib for p in f.find("Patch_Information").find("Patch")]
    pos = f.find(".//Position")
    found[g.get("ID")] = (g.get("Type"), [p.get("Address") for p in parts],
                          pos.attrib if pos is not None else {})
print(found)
assert sorted(found) == ["101", "102", "103"], found
assert found["101"][0] == "Bar" and found["103"][0] == "Dimmer", found
addresses = found["101"][1]
assert len(addresses) == 3 and addresses[2] == "101" and addresses[0] in (None, "-1", "0"), found
# Y 0, 10 and 5 mirrored about 5.
assert [found[i][2].get("y") for i in ("101", "102", "103")] == ["10.00", "0.00", "5.00"], found
PY
grep -q "CSV import: 3 fixtures made, 0 rows skipped, 0 fixtures left unpatched." "$work/tessra.log" ||
    die "the log does not name what the run made"
kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" 2>/dev/null
pid=
echo "PASS"
