#!/usr/bin/env bash
# Replace Node from the maker's node menu on the plan view, driven as a user does. Host A
# (198.18.0.1) runs Tessrav4 under its own Xvfb with the last show: the three-port node
# "Stage Left" (ID 4711, magenta, a note) whose ports 1 and 3 output sACN universes 7 and 9.
#   1. Replace Node (the sixth entry from the end of its menu) opens the wizard titled after
#      the node; Escape cancels it.
#   2. Again, with the six-port model preselected by the settings: Finish on the model page
#      replaces the node. The station asks to "Please check the port configuration" (a
#      "Warning" box; its picture is kept).
# The saved show then holds one network item: the new model with the old one's name, ID,
# colour and note, its ports 1 and 2 outputs of universes 7 and 9 (active ports move to the
# first free ports that fit, in order), and nothing of the old model or the cancelled run.
#   node_replace_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: node_replace_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tnrpl Tessrav4 -- python3
cleanup() { lab_down tessra; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; grep -v '^Plan view menu' "$work/tessra.log" | tail -n 30
    echo "--- menus:"; grep '^Plan view menu' "$work/tessra.log" | tail -n 3
    echo "--- windows:"
    for w in $(X xdotool search --onlyvisible --name . 2>/dev/null); do X xdotool getwindowname "$w"; done
    exit 1
}

mkdir -p "$home/.config/VEK lighting"
show=$home/rig.tsl
cat >"$show" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Tessra version="4.0">
  <Universes>
    <Universe>
      <Generic ID="7" Name="Stage" Universe_Type="0" Description="Universe"/>
    </Universe>
    <Universe>
      <Generic ID="9" Name="Truss" Universe_Type="0" Description="Universe"/>
    </Universe>
  </Universes>
  <NetworkItems>
    <NetworkItem>
      <Generic ID="4711" Name="Stage Left" IP_Address="198.18.0.2" Description="Network Item" Item_Type="VEK Tessra nodetolva" Note="rack 2, left"/>
      <Plan_view Color="(255,0,255)">
        <Position x="-250.00" y="0.00"/>
      </Plan_view>
      <Port>
        <Port_1 Type="Output" Mode="Single">
          <Primary UniverseID="7" UniverseType="sACN"/>
        </Port_1>
        <Port_3 Type="Output" Mode="Single">
          <Primary UniverseID="9" UniverseType="sACN"/>
        </Port_3>
      </Port>
    </NetworkItem>
  </NetworkItems>
  <UsedFixtures/>
  <Fixtures/>
  <Groups/>
  <Scenes/>
  <DrawObjects/>
  <Tools/>
  <Layouts/>
  <VLANs/>
  <PSNTrackers/>
</Tessra>
XML
cp "$show" "$work/rig-before.tsl"
# Only the maker's brand (no brand page); the six-port model preselected on the model page.
printf 'LastShow=%s\nDefaultNodeChoice=7\nUsedNodeBrands=1\n' "$show" \
    >"$home/.config/VEK lighting/Tessrav4.conf"

lab_up 1
lab_display
lab_tessra
lab_open_last_show "$show" rig
sleep 2

# The plan view of the default layout in a main window that fills the screen (1600x1000).
plan=(${TESSRA_PLAN_BOX:-260 130 1200 880})
grab() { # name: the screen as PPM in the work folder and as PNG among the artefacts
    X xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null >"$work/$1.ppm" || die "no screenshot"
    pnmtopng <"$work/$1.ppm" >"$art/node-replace-$1.png" 2>/dev/null
}
where() { # name R G B: "x y" of the symbol of that colour on the plan
    local n x y
    read -r n x y <<<"$(python3 "$here/shotdiff.py" --colour "$work/$1.ppm" "${plan[@]}" "$2" "$3" "$4")"
    [ "${n:-0}" -gt 20 ] || return 1
    echo "$x $y"
}
menus=0
replace_node() { # the menu of Stage Left's symbol, its entry "Replace Node"; the wizard's window
    local m
    xdo mousemove "${left[@]}" sleep 0.3 click 1 sleep 0.5 click 3
    menu_up
    xdo key Up sleep 0.2 key Up sleep 0.2 key Up sleep 0.2 key Up sleep 0.2 key Up sleep 0.2 \
        key Up sleep 0.3 key Return
    m=$(grep '^Plan view menu' "$work/tessra.log" | tail -n 1)
    case "$m" in
    *"Replace Node | Save Template | Load Template | Duplicate | Partially Save | Disable RDM Communication") ;;
    *) die "the menu of Stage Left does not end with the six entries: $m" ;;
    esac
    window '^Replace VEK Tessra nodetolva "Stage Left"$' 10
}
save() { # waits for text in the saved show
    xdo windowfocus --sync "$main" sleep 0.3 key --clearmodifiers ctrl+s
    for _ in $(seq 1 50); do grep -q "$1" "$show" && return 0; sleep 0.2; done
    return 1
}

grab loaded
left=($(where loaded 255 0 255)) || die "no symbol of Stage Left on the plan"

# 1. Cancelled: the wizard goes, the show keeps its node.
wiz=$(replace_node) || die "Replace Node showed no wizard titled after the node"
sleep 0.5
picture "$wiz" node-replace-wizard.png
xdo windowfocus --sync "$wiz" sleep 0.2 key --clearmodifiers Escape
sleep 1
X xdotool search --onlyvisible --name '^Replace VEK' >/dev/null 2>&1 && die "Escape did not cancel the wizard"
X xdotool search --onlyvisible --name '^Warning$' >/dev/null 2>&1 && die "a cancelled run warned"
save 'nodetolva' || die "the show lost its node after a cancelled replace"
echo "a cancelled Replace Node leaves Stage Left as it was"

# 2. Finish on the model page replaces the node.
wiz=$(replace_node) || die "Replace Node showed no second wizard"
sleep 0.5
xdo windowfocus --sync "$wiz" sleep 0.2 key --clearmodifiers Return
box=$(window '^Warning$' 10) || { grab no-warning; die "the replace showed no warning"; }
sleep 0.5
picture "$box" node-replace-warning.png
X xdotool search --onlyvisible --name '^Replace VEK' >/dev/null 2>&1 && die "Finish did not end the wizard"
xdo windowfocus --sync "$box" sleep 0.2 key --clearmodifiers Return
sleep 1
grab replaced
save 'nodequenbyx' || die "the replaced node was not saved"
cp "$show" "$art/node-replace-saved.tsl"

python3 - "$show" <<'PY' || die "the saved show is not the replaced one"
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
items = root.find("NetworkItems").findall("NetworkItem")
kinds = [i.find("Generic").get("Item_Type") for i in items]
print("network items:", kinds)
if kinds != ["VEK Tessra nodequenbyx"]:
    print("FAIL: one network item of the new model expected, nothing else")
    sys.exit(1)
item = items[0]
g = item.find("Generic")
got = (g.get("Name"), g.get("ID"), g.get("Note"))
if got != ("Stage Left", "4711", "rack 2, left"):
    print("FAIL: name, ID and note", got)
    sys.exit(1)
colour = item.find("Plan_view").get("Color")
if colour != "(255,0,255)":
    print("FAIL: colour", colour)
    sys.exit(1)
ports = {}
for p in item.find("Port"):
    primary = p.find("Primary")
    if p.get("Type") == "Output" and primary is not None:
        ports[p.tag] = (primary.get("UniverseID"), primary.get("UniverseType"))
print("outputs:", ports)
if ports != {"Port_1": ("7", "sACN"), "Port_2": ("9", "sACN")}:
    print("FAIL: ports 1 and 2 should output sACN 7 and 9")
    sys.exit(1)
print("ok: Stage Left 4711 is the new model, its ports 1 and 2 output sACN 7 and 9")
PY
echo "PASS"
