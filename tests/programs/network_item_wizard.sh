#!/usr/bin/env bash
# Add Network Item (Ctrl+I) driven as a user does. The show holds the gigabit switch "Stage
# Left" (ID 12) and sACN universe 5 "Main"; the settings preselect the Tolva node.
#  1. Tolva: Node ID 20, three items, "All Ports Output" from the first universe "Main",
#     name "Rack": Finish adds Rack 1-3 with IDs 20-22, each with its three ports as outputs
#     of sACN 5, 6 and 7 (every item starts on the same first universe).
#  2. The Ambry node with the switch chosen on the Select Master page: the chain skips ID and
#     count, and Finish makes the node the switch's unit A instead of an item of its own.
#  3. A run cancelled with Escape adds nothing.
# After the first run the new items are the selection, listed in the Properties pane. The
# saved show is checked; pictures of the model and master pages are kept.
#   network_item_wizard.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: network_item_wizard.sh BINDIR}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3

mkdir -p "$home/.config/VEK lighting"
cat >"$home/rack.tsl" <<'TSL'
<?xml version="1.0" encoding="UTF-8"?>
<Tessra version="4.0"><Universes><Universe><Generic ID="5" Name="Main" Universe_Type="0" Description="Universe"/></Universe></Universes>
<NetworkItems><NetworkItem><Generic ID="12" Name="Stage Left" IP_Address="10.1.1.12" Description="Network Item" Item_Type="VEK Tessra switchZel Aster"/></NetworkItem></NetworkItems></Tessra>
TSL
printf 'LastShow=%s\nDefaultNodeChoice=6\nUsedNodeBrands=1\n' "$home/rack.tsl" \
    >"$home/.config/VEK lighting/Tessrav4.conf"

page() { shot "item-wizard-$1" "$wiz"; }
next() { xdotool windowfocus --sync "$wiz" key --clearmodifiers Return; sleep 0.6; }
at() { # x y: a click inside the wizard
    xdotool mousemove --window "$wiz" "$1" "$2" click 1
    sleep 0.5
}
typed() { # x y text: replaces the text of the field at x y
    at "$1" "$2"
    xdotool key --clearmodifiers ctrl+a type --delay 30 "$3"
    sleep 0.5
}
gone() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
open_wizard() { # the wizard's window (a key may be lost while the window settles)
    local id
    for _ in 1 2 3; do
        xdotool windowfocus --sync "$main" sleep 0.3 key --clearmodifiers ctrl+i
        id=$(window "^Add Network Item\$" 5) && { echo "$id"; sleep 0.5; return 0; }
    done
    return 1
}
save() { # waits for text in the saved show
    xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+s
    for _ in $(seq 1 50); do grep -q "$1" "$home/rack.tsl" && return 0; sleep 0.2; done
    return 1
}

start
offer=$(window "^$home/rack.tsl\$" 15) || die "no last-show offer"
xdotool windowfocus --sync "$offer" sleep 0.2 key Return
window "^Tessra v4 by VEK lighting - rack$" 20 >/dev/null || die "the show did not load"
fail=0

# 1. Three Tolva nodes.
wiz=$(open_wizard) || die "Add Network Item showed no wizard"
page model
next
page node-id
typed 335 36 20
next
typed 385 36 3
page count
next
at 260 114 # All Ports Output
page macro
next
page first-universe # starts on "Main", the show's only universe
next
typed 400 52 Rack
page name
next
gone "^Add Network Item$" || { echo "FAIL: Finish did not end the first wizard"; fail=1; }
sleep 1
shot item-wizard-added "$main"
# The new items are the selection: the Properties pane (right of the default layout, white
# while nothing is selected) lists their properties.
xwd -id "$main" -silent 2>/dev/null | xwdtopnm 2>/dev/null >"$work/added.ppm"
python3 - "$work/added.ppm" <<'PY' || { echo "FAIL: the new items are not in the Properties pane"; fail=1; }
import sys
data = open(sys.argv[1], "rb").read()
parts = data.split(maxsplit=4)
w = int(parts[1])
pixels = parts[4]
x0, x1, y0, y1 = 1230, 1590, 300, 600
dark = 0
for y in range(y0, y1):
    row = pixels[(y * w + x0) * 3:(y * w + x1) * 3]
    dark += sum(1 for i in range(0, len(row), 3) if max(row[i:i + 3]) < 100)
print(f"text pixels in the Properties pane: {dark}")
sys.exit(0 if dark > 500 else 1)
PY
save "Rack 3" || { echo "FAIL: the racks were not saved"; fail=1; }
cp "$home/rack.tsl" "$art/item-wizard-racks.tsl"

# 2. An Ambry node under the switch.
wiz=$(open_wizard) || die "Add Network Item showed no second wizard"
at 260 158 # VEK Tessra NodeZel Ambry
page model-ambry
next
page master-stand-alone
typed 400 52 "ID: 12 Stage Left (IP: 10.1.1.12)"
page master
next
page ambry-macro
next
page ambry-name # preset 0: no first universe
next
gone "^Add Network Item$" || { echo "FAIL: Finish did not end the second wizard"; fail=1; }
save "nodeZel Ambry" || { echo "FAIL: the switch's new unit was not saved"; fail=1; }

# 3. Cancelled.
wiz=$(open_wizard) || die "Add Network Item showed no third wizard"
xdotool windowfocus --sync "$wiz" key --clearmodifiers Escape
sleep 0.6
gone "^Add Network Item$" || { echo "FAIL: Escape did not cancel the wizard"; fail=1; }
sleep 0.5
xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+s
sleep 2
shot item-wizard-saved "$main"
cp "$home/rack.tsl" "$art/item-wizard-saved.tsl"

python3 - "$home/rack.tsl" <<'PY' || fail=1
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
items = root.find("NetworkItems").findall("NetworkItem")
top = [(i.find("Generic").get("Name"), i.find("Generic").get("ID"),
        i.find("Generic").get("Item_Type")) for i in items]
print("items:", top)
ok = True
want = [("Stage Left", "12", "VEK Tessra switchZel Aster")] + [
    ("Rack %d" % n, str(19 + n), "VEK Tessra nodetolva") for n in (1, 2, 3)]
if sorted(top) != sorted(want):
    print("FAIL: expected", want, "(nothing from the cancelled run)")
    ok = False
for item in items:
    g = item.find("Generic")
    if not g.get("Name", "").startswith("Rack"):
        continue
    outs = [p for p in item.iter() if p.get("Type") == "Output"]
    unis = [(u.get("UniverseID"), u.get("UniverseType")) for p in outs for u in p.iter("Primary")]
    if sorted(unis) != [("5", "sACN"), ("6", "sACN"), ("7", "sACN")]:
        print("FAIL:", g.get("Name"), "ports", [ET.tostring(p)[:120] for p in outs])
        ok = False
switch = next(i for i in items if i.find("Generic").get("ID") == "12")
units = [u.find("NetworkItem/Generic").get("Item_Type") for u in switch
         if u.tag.startswith("Unit_")]
print("units of Stage Left:", units)
if units != ["VEK Tessra nodeZel Ambry"]:
    print("FAIL: the Ambry is not the switch's one unit")
    ok = False
if ok:
    print("ok: Rack 1-3 are IDs 20-22 from sACN 5; the Ambry is Stage Left's unit A")
sys.exit(0 if ok else 1)
PY

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 10 s"
wait "$pid"; rc=$?; pid=
[ $rc -eq 0 ] || die "Tessrav4 exited with $rc"
[ $fail -eq 0 ] && echo "PASS"
exit $fail
