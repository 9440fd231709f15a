#!/usr/bin/env bash
# The maker's devices' context menu on the plan view. Host A (198.18.0.1) runs Tessrav4 under
# its own Xvfb with the last show: a second-generation node "Stage Left" (ID 4711, magenta)
# and a third-generation node "Truss" (ID 4712, cyan, its first port an output). Right clicks
# on their symbols show the menu; the plan view traces each menu it pops up, so the entries
# are read from the program's output:
#   - loaded from file: the six entries from "Replace Node" to "Disable RDM Communication",
#     nothing that programs;
#   - online (simulated devices on hosts B and C): "Update Settings", "Set IP Address",
#     "Update Firmware"; "View Output" only on the third generation, with a disabled entry for
#     each port that is no output.
# "Update Settings" on "Stage Left" writes every setting: the device takes the show's name
# and all its ports. "View Port 1" on "Truss" opens a universe view of what leaves the port,
# asks the device for it (0x80) and shows its values; the view's picture is kept. The view's
# Source menu lists the port's four source lines and a "View Port" entry per port, "View Port
# 2" switches it, and its Mode menu has no History. Zoomed in on the plan, "Stage Left" shows
# its settings summary (a line per port) in place of "No extra information available".
#   node_menu_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: node_menu_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tnmnu Tessrav4 tessra-nodesim -- python3
cleanup() { lab_down tessra sim truss; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; grep -v '^Plan view menu' "$work/tessra.log" | tail -n 30
    echo "--- menus:"; grep '^Plan view menu' "$work/tessra.log" | tail -n 5
    echo "--- devices:"; cat "$work/state.txt" 2>/dev/null; tail -n 10 "$work/sim.log"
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
  </Universes>
  <NetworkItems>
    <NetworkItem>
      <Generic ID="4711" Name="Stage Left" IP_Address="198.18.0.2" Description="Network Item" Item_Type="VEK Tessra nodetolva"/>
      <Plan_view Color="(255,0,255)">
        <Position x="-250.00" y="0.00"/>
      </Plan_view>
      <Port>
        <Port_1 Type="Output" Mode="Single">
          <Primary UniverseID="7" UniverseType="sACN"/>
        </Port_1>
      </Port>
    </NetworkItem>
    <NetworkItem>
      <Generic ID="4712" Name="Truss" IP_Address="198.18.0.3" Description="Network Item" Item_Type="VEK Tessra nodeZel Ambry"/>
      <Plan_view Color="(0,255,255)">
        <Position x="200.00" y="0.00"/>
      </Plan_view>
      <Port>
        <Port_1 Type="Output" Mode="Single">
          <Primary UniverseID="7" UniverseType="sACN"/>
        </Port_1>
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
printf 'LastShow=%s\n' "$show" >"$home/.config/VEK lighting/Tessrav4.conf"

lab_up 3
lab_display
lab_tessra
lab_open_last_show "$show" rig
sleep 2

# The plan view of the default layout in a main window that fills the screen (1600x1000).
plan=(${TESSRA_PLAN_BOX:-260 130 1200 880})
grab() { # name: the screen as PPM in the work folder and as PNG among the artefacts
    X xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null >"$work/$1.ppm" || die "no screenshot"
    pnmtopng <"$work/$1.ppm" >"$art/node-menu-$1.png" 2>/dev/null
}
where() { # name R G B: "x y" of the symbol of that colour on the plan
    local n x y
    read -r n x y <<<"$(python3 "$here/shotdiff.py" --colour "$work/$1.ppm" "${plan[@]}" "$2" "$3" "$4")"
    [ "${n:-0}" -gt 20 ] || return 1
    echo "$x $y"
}
grab loaded
left=($(where loaded 255 0 255)) || die "no symbol of Stage Left on the plan"
truss=($(where loaded 0 255 255)) || die "no symbol of Truss on the plan"

menus=0
menu_of() { # X Y: the entries of the menu popped up by a right click there (then closed)
    xdo mousemove "$1" "$2" sleep 0.3 click 1 sleep 0.5 click 3
    menu_up
    xdo key Escape
    menu_gone
    for _ in $(seq 1 25); do
        [ "$(grep -c '^Plan view menu' "$work/tessra.log")" -gt "$menus" ] && break
        sleep 0.2
    done
    menus=$(grep -c '^Plan view menu' "$work/tessra.log")
    grep '^Plan view menu' "$work/tessra.log" | tail -n 1
}
# "Replace Node" is disabled while the program has no wizard to choose the new model.
six="Replace Node | Save Template | Load Template | Duplicate | Partially Save | Disable RDM Communication"
replace_pattern='Replace Node( \(disabled\))? \| Save Template \| Load Template \| Duplicate \| Partially Save \| Disable RDM Communication'
expect() { # what menu text regex: the menu must match the extended regular expression
    printf '%s\n' "$2" | grep -Eq "$3" || die "$1: no \"$3\" in: $2"
}
programs="Update Settings | Set IP Address | Update Firmware"
programs_pattern='Update Settings \| Set IP Address \| Update Firmware'
refuse() { # what menu text
    case "$2" in *"$3"*) die "$1: \"$3\" in: $2" ;; esac
}

m=$(menu_of "${left[@]}")
expect "Stage Left loaded from file" "$m" "Remove Lost \| $replace_pattern\$"
refuse "Stage Left loaded from file" "$m" "Update Settings"
refuse "Stage Left loaded from file" "$m" "View Output"
m=$(menu_of "${truss[@]}")
expect "Truss loaded from file" "$m" "$replace_pattern\$"
refuse "Truss loaded from file" "$m" "View Output"
echo "loaded from file: $six"

# The devices come up; the show's settings differ from theirs, and each question is dismissed.
lab_device tolva 4711 "Sim Left"
onC sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/truss.pid" "$bin/tessra-nodesim" \
    --model ambry --id 4712 --name Truss --address 198.18.0.3 --state "$work/truss.txt" \
    >>"$work/sim.log" 2>&1 &
truss_state() { sed -n "s/^$1=//p" "$work/truss.txt" 2>/dev/null; }
for _ in 1 2; do
    dlg=$(window "^Inequalities Detected for" 60) || break
    xdo windowfocus --sync "$dlg" sleep 0.3 key Escape
    sleep 1
done
sleep 2

m=$(menu_of "${left[@]}")
expect "Stage Left online" "$m" "$replace_pattern \| $programs_pattern\$"
refuse "Stage Left online (second generation, no version)" "$m" "View Output"
m=$(menu_of "${truss[@]}")
expect "Truss online" "$m" \
    "$replace_pattern \| $programs_pattern \| View Output \[View Port 1 \| View Port 2 \(disabled\)"
echo "online: $programs; View Output on the third generation: ${m#*View Output}"

# Update Settings (fourth from the end of Stage Left's menu) writes every setting: the show's
# name, its output on port 1 (type 2, universe 7 of sACN) and ports 2 and 3, which the show
# leaves disabled (type 0), where the device had outputs.
writes=$(state portWrites)
[ "$(state port1 | cut -c1-2)" = 02 ] || die "the device's second port started as no output"
xdo mousemove "${left[@]}" sleep 0.3 click 1 sleep 0.5 click 3
menu_up
xdo key Up sleep 0.2 key Up sleep 0.2 key Up sleep 0.2 key Return
until_state name "Stage Left" 20 || die "Update Settings did not write the show's name"
for _ in $(seq 1 75); do [ "$(state portWrites)" -ge $((${writes:-0} + 3)) ] && break; sleep 0.2; done
[ "$(state portWrites)" -ge $((${writes:-0} + 3)) ] ||
    die "Update Settings wrote $(( $(state portWrites) - ${writes:-0} )) of the 3 ports"
[ "$(state port0 | cut -c1-2)" = 02 ] || die "port 1 is no output after Update Settings"
for p in port1 port2; do
    [ "$(state $p | cut -c1-2)" = 00 ] || die "$p was not written disabled: $(state $p | cut -c1-8)"
done
echo "Update Settings wrote every setting: name=$(state name), port writes=$(state portWrites)"

# View Port 1 of Truss: the last entry's submenu, its first entry.
xdo mousemove "${truss[@]}" sleep 0.3 click 1 sleep 0.5 click 3
menu_up
xdo key Up sleep 0.3 key Right
menu_up 2
xdo key Return
main=$(window "^Tessra v4 by VEK lighting") || die "no main window"
for _ in $(seq 1 50); do [ "$(truss_state outputRequests)" -gt 0 ] 2>/dev/null && break; sleep 0.2; done
[ "$(truss_state outputRequests)" -gt 0 ] 2>/dev/null ||
    die "the port view asked Truss for no output data"
sleep 2
grab port-view
# The view fills the plan's place: most of its cells show values (lit text on dark cells).
lit=$(python3 - "$work/port-view.ppm" "${plan[@]}" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
parts = data.split(maxsplit=4)
w = int(parts[1])
px = parts[4]
x0, y0, x1, y1 = (int(v) for v in sys.argv[2:6])
n = 0
for y in range(y0, y1, 2):
    row = px[(y * w + x0) * 3:(y * w + x1) * 3]
    n += sum(1 for i in range(0, len(row), 6) if max(row[i:i + 3]) > 150)
print(n)
PY
)
[ "$lit" -gt 2000 ] || die "the port view shows no values ($lit lit points)"
grep -q "^Plan view menu" "$work/tessra.log" || die "no menu traced"
echo "View Port 1 showed the device's output: $(truss_state outputRequests) reports, $lit lit points"

# The port view's own menus, traced by the program with the view's source. Its buttons sit at
# the top left of the view: Mode, View, then Source.
view=(${TESSRA_VIEW_ORIGIN:-247 85})
mode_at=($((view[0] + 53)) $((view[1] + 9)))
source_at=($((view[0] + 289)) $((view[1] + 9)))
traced=0
view_menu() { # NAME X Y XDOTOOL...: click the view's button at X Y, picture the open menu as
    # NAME, then the xdotool steps; the menu the program traced is left in m
    local name=$1 x=$2 y=$3 n=0
    shift 3
    xdo mousemove "$x" "$y" sleep 0.3 click 1
    menu_up
    grab "$name"
    xdo "$@"
    menu_gone
    for _ in $(seq 1 25); do
        n=$(grep -c '^Universe view menu' "$work/tessra.log")
        [ "$n" -gt "$traced" ] && break
        sleep 0.2
    done
    [ "$n" -gt "$traced" ] || die "no universe view menu traced for $name"
    traced=$n
    m=$(grep '^Universe view menu' "$work/tessra.log" | tail -n 1)
}
view_menu port-source "${source_at[@]}" key Escape
expect "port view Source" "$m" '^Universe view menu \(Source: Truss, Port 1\): '\
'Primary: [^|]* \(disabled\) \| Secondary: [^|]* \(disabled\) \| Tertiary: [^|]* \(disabled\) \| '\
'Control: [^|]* \(disabled\) \| View Port 1 \| View Port 2( |$)'
echo "port view Source menu: ${m#*): }"
# On the screen too the four lines are greyed: dark text in their place would be enabled.
read -r dark grey <<<"$(python3 - "$work/port-source.ppm" $((source_at[0] - 71)) $((source_at[1] + 16)) \
    $((source_at[0] + 9)) $((source_at[1] + 101)) <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
parts = data.split(maxsplit=4)
w = int(parts[1])
px = parts[4]
x0, y0, x1, y1 = (int(v) for v in sys.argv[2:6])
dark = grey = 0
for y in range(y0, y1):
    for x in range(x0, x1):
        r, g, b = px[(y * w + x) * 3:(y * w + x) * 3 + 3]
        if max(r, g, b) < 90:
            dark += 1
        elif 120 < min(r, g, b) and max(r, g, b) < 200:
            grey += 1
print(dark, grey)
PY
)"
echo "source lines on the screen: $dark dark, $grey grey text points"
[ "${grey:-0}" -gt 100 ] || die "no greyed source lines on the screen ($grey grey points)"
[ "${dark:-1}" -lt 20 ] || die "the source lines look enabled on the screen ($dark dark points)"
view_menu port-mode "${mode_at[@]}" key Escape
expect "port view Mode" "$m" '\): Channel \| Fixture$'
echo "port view Mode menu: ${m#*): }"
# "View Port 2", the sixth line of the menu under the Source button.
view_menu port-choose "${source_at[@]}" mousemove $((source_at[0] - 36)) $((source_at[1] + 147)) \
    sleep 0.4 click 1
sleep 1
view_menu port-2-source "${source_at[@]}" key Escape
expect "after View Port 2" "$m" '^Universe view menu \(Source: Truss, Port 2\): '
grab port-2-view
echo "View Port 2 switched the view: ${m%%): *})"

# Back on the plan, Stage Left zoomed in as far as the wheel goes shows its settings summary,
# one line for each of its three ports, in the grey panel under its name.
tabs=(${TESSRA_PLAN_TAB:-290 70})
xdo mousemove "${tabs[@]}" sleep 0.3 click 1 sleep 1
xdo mousemove "${left[@]}" sleep 0.3 click 1 sleep 0.5 key z sleep 1.5
xdo click --repeat 12 --delay 120 4
sleep 1.5
grab zoomed
bands=$(python3 - "$work/zoomed.ppm" "${plan[@]}" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
parts = data.split(maxsplit=4)
w = int(parts[1])
px = parts[4]
x0, y0, x1, y1 = (int(v) for v in sys.argv[2:6])
def at(x, y):
    i = (y * w + x) * 3
    return px[i:i + 3]
# The grey panel: rows where most of the plan's width is that grey.
rows = []
for y in range(y0, y1):
    grey = lit = 0
    for x in range(x0, x1, 2):
        r, g, b = at(x, y)
        if abs(r - 150) < 12 and abs(g - 150) < 12 and abs(b - 150) < 12:
            grey += 1
        elif min(r, g, b) > 215:
            lit += 1
    rows.append((grey, lit))
panel = [i for i, (g, _) in enumerate(rows) if g > (x1 - x0) // 8]
if not panel:
    print(0)
    sys.exit()
bands, inside = 0, False
for i in range(panel[0], panel[-1] + 1):
    text = rows[i][1] > 3
    if text and not inside:
        bands += 1
    inside = text
print(bands)
PY
)
echo "zoomed Stage Left: $bands lines of text in its panel"
[ "${bands:-0}" -ge 3 ] || die "the zoomed node shows no settings summary ($bands lines in its panel)"

echo "PASS"
