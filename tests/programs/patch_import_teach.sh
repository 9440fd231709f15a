#!/usr/bin/env bash
# Teaching a CSV adjustment file, driven as a user does: File > Import > Import Patch, the
# patch file and its adjustment file chosen on the wizard's two pages, then Edit Adjustment
# File opens "Import CSV file" over the rig (made when shown, as wide as ever: 600 pixels).
# "Skip the last" is set to 2 by keyboard and Ok saves the file with it, the learnt columns
# and the first row skipped as the file had them; Finish then imports the two dimmers left
# (the closing line end's empty row and the last dimmer skipped), as the log says. Pictures
# are kept.
#   patch_import_teach.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: patch_import_teach.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3
data=$here/../data
stage_home
printf 'Maker,Model,Mode\nTest,Dimmer,\nTest,Dimmer,\nTest,Dimmer,\n' >"$home/rig/dimmers.csv"
cat >"$home/rig/dimmers.adj" <<'ADJ'
<?xml version="1.0" encoding="UTF-8"?>
<Tessrav4_Adjustment_File version="1.0" type="csv">
  <Mode_Columns><Column ID="2"/></Mode_Columns>
  <Type_Columns><Column ID="1"/></Type_Columns>
  <Manufacturer_Columns><Column ID="0"/></Manufacturer_Columns>
  <Skip_Info skip_first="1" skip_last="0"/>
</Tessrav4_Adjustment_File>
ADJ

start_stage

# Clicks inside the wizard: Edit Adjustment File; inside "Import CSV file": the "Skip the
# last" field and Ok.
: "${EDIT_X:=332}" "${EDIT_Y:=139}"
: "${SKIP_LAST_X:=450}" "${SKIP_LAST_Y:=794}" "${OK_X:=552}" "${OK_Y:=838}"
open_patch_wizard
pick_patch_files "$home/rig/dimmers.csv" "$home/rig/dimmers.adj"
shot patch-teach-adjustment-page "$wiz"

xdotool mousemove --window "$wiz" "$EDIT_X" "$EDIT_Y" sleep 0.2 click 1
dlg=$(window "^Import CSV file$" 10) || die "Edit Adjustment File did not open the CSV dialog"
sleep 1
shot patch-teach-dialog "$dlg"
width=$(xdotool getwindowgeometry --shell "$dlg" | sed -n 's/^WIDTH=//p')
[ "$width" = 600 ] || die "the dialog is $width pixels wide, not 600"
xdotool mousemove --window "$dlg" "$SKIP_LAST_X" "$SKIP_LAST_Y" sleep 0.2 click 1 sleep 0.3 \
    key --clearmodifiers ctrl+a type --delay 50 "2"
xdotool sleep 0.3 key Tab sleep 0.5
shot patch-teach-skipped "$dlg"
xdotool mousemove --window "$dlg" "$OK_X" "$OK_Y" sleep 0.2 click 1
for _ in $(seq 1 50); do xdotool search --onlyvisible --name "^Import CSV file$" >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name "^Import CSV file$" >/dev/null 2>&1 && die "Ok did not close the dialog"
cp "$home/rig/dimmers.adj" "$art/patch-teach.adj"
python3 - "$home/rig/dimmers.adj" <<'PY' || die "Ok did not save what the dialog shows: $(cat "$home/rig/dimmers.adj")"
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
skip = root.find("Skip_Info").attrib
assert (skip["skip_first"], skip["skip_last"]) == ("1", "2"), skip
columns = {s.tag: [c.get("ID") for c in s] for s in root if s.tag.endswith("_Columns")}
assert columns["Manufacturer_Columns"] == ["0"] and columns["Type_Columns"] == ["1"], columns
assert columns["Mode_Columns"] == ["2"], columns
PY

xdotool windowfocus --sync "$wiz" key --clearmodifiers Return
for _ in $(seq 1 100); do grep -q "CSV import:" "$work/tessra.log" && break; sleep 0.1; done
box=$(window "^Message$" 15) || die "the import ended without its message"
sleep 0.5
shot patch-teach-end-message "$box"
xdotool windowfocus --sync "$box" key --clearmodifiers Return
shot patch-teach-imported "$main"
grep -q "CSV import: 2 fixtures made, 0 rows skipped, 2 fixtures left unpatched." "$work/tessra.log" ||
    die "the run did not skip what the dialog saved: $(grep 'CSV import' "$work/tessra.log")"
kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" 2>/dev/null
pid=
echo "PASS"
