#!/usr/bin/env bash
# The scene, universe keypad and node panels in the running program. Host A (198.18.0.1)
# runs Tessrav4; host B (198.18.0.2) a simulated three-port node (ID 4711) whose first port
# outputs sACN universe 1 (RDM mode on) and whose second carries a three-channel fixture;
# host C a simulated first-generation 8-port switch; hosts D and E two more nodes. tshark on
# A reads what goes to the devices.
# - The tool "Keypad" (Control "1 > 24 @ 50" on universe 1), run from the web remote, sets
#   addresses 1-24 of port 1's take-over stream (0x50) to 127 with their mask bits, the
#   others clear.
# - The universe selected in the Universes list shows its keypad; the key 3 clicked and
#   "0 > 3 2 @ 9 0 Return" typed leave 30-32 at 229 and clear the tool's channels (the
#   panel's own level table is written whole); Release clears everything.
# - The scene selected shows its panel: Play with the default 5 s rises to the scene's
#   values over about 5 s; with the fade time set to 0 Release and Play act at once.
# - The node selected shows its port rows: "Enable RDM" of Port 1 sends mode 1 for port
#   index 0, the simulator holds it and the title says RDM is on. With two more nodes in the
#   selection Identify reaches each of the three once.
# - The switch selected alone shows Test Port 1..8: Test Port 3 asks for port index 2.
# Pictures of each step are kept.
#   control_panels_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: control_panels_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tcpl Tessrav4 tessra-nodesim -- tshark python3 curl
cleanup() { lab_down tshark tessra sim sim3 sim4 sim5; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() { echo "FAIL: $*"; tail -n 30 "$work/tessra.log"; shot failed; exit 1; }
shot() { # name
    X xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$art/control-panels-$1.png" 2>/dev/null
}
url=http://198.18.0.1:8080

lab_up 5
lab_display
lab_device tolva 4711 "Stage Node" --rdm-ports 0
onC sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/sim3.pid" "$bin/tessra-nodesim" \
    --model dov --id 4712 --name "Show Dov" --address 198.18.0.3 --state "$work/state3.txt" \
    >>"$work/sim3.log" 2>&1 &
onD sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/sim4.pid" "$bin/tessra-nodesim" \
    --model tolva --id 4713 --name "Side Node" --address 198.18.0.4 --state "$work/state4.txt" \
    >>"$work/sim4.log" 2>&1 &
ip netns exec "${pre}5" sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/sim5.pid" \
    "$bin/tessra-nodesim" --model tolva --id 4714 --name "Back Node" --address 198.18.0.5 \
    --state "$work/state5.txt" >>"$work/sim5.log" 2>&1 &
onA sh -c 'echo $$ >"$1"; exec tshark -i eth0 -f "udp dst port 6517 and not dst host 198.18.0.1" \
    -w "$2"' _ "$work/tshark.pid" "$work/wire.pcap" >"$work/tshark.log" 2>&1 &
tshark_listening "$work/tshark.log"

mkdir -p "$home/.config/VEK lighting" "$home/.local" "$home/library"
cp -r "$here/../data/FixtureLibrary/." "$home/library/"
{
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0">'
    printf '<Universes><Universe><Generic ID="1" Name="Stage" Universe_Type="0" Description="Universe"/></Universe></Universes>'
    printf '<NetworkItems><NetworkItem><Generic ID="4711" Name="Stage Node" IP_Address="198.18.0.2" Description="Network Item" Item_Type="VEK Tessra nodetolva"/>'
    printf '<Port><Port_1 Type="Output" Mode="Single" RDM="1"><Primary UniverseID="1" UniverseType="sACN"/></Port_1><Port_2 Type="Output" Mode="Single"/></Port></NetworkItem></NetworkItems>'
    printf '<UsedFixtures><Fixture Manufacturer="Generic" Type="RGB Par" Mode="3ch"/></UsedFixtures>'
    printf '<Fixtures><Fixture><Generic ID="12" Name="Par" Manufacturer="Generic" Type="RGB Par" Mode="3ch" Description="Fixture"/><Patch_Information><Patch><All Patch_Mode="1" Node_ID="4711" Port="1" Address="1"/></Patch></Patch_Information></Fixture></Fixtures>'
    printf '<Scenes><Scene><Generic ID="1" Name="Opening" Description="Scene" Only_Controlled_Parameters="False"/><SceneFixtures><SceneFixture ID="12" ParameterCount="3" Val1="200" Val2="100" Val3="50"/></SceneFixtures></Scene></Scenes>'
    printf '<Tools><Tool><Generic ID="1" Name="Keypad" Description="Tool" Include_in_Web_View="True" Tool_Type="1"/><UniverseTool Universe_Control_String="1 &gt; 24 @ 50" Universe_ID="1" Universe_Action="1" Univeser_Type="0"/></Tool></Tools>'
    printf '</Tessra>\n'
} >"$home/stage.tsl"
printf 'LastShow=%s\nFixtureLibraryLocation=%s\n' "$home/stage.tsl" "$home/library/fixture.txt" \
    >"$home/.config/VEK lighting/Tessrav4.conf"
lab_tessra LC_ALL=C.UTF-8 LANG=C.UTF-8
lab_open_last_show "$home/stage.tsl" stage
sleep 8
# The node's outputs differ from what it reported: the offer to program it is dismissed.
for _ in 1 2 3; do
    offer=$(X xdotool search --onlyvisible --name "^Tessra v4$" 2>/dev/null | head -n1)
    [ -n "$offer" ] || break
    eval "$(X xdotool getwindowgeometry --shell "$offer")"
    xdo mousemove --window "$offer" $((WIDTH - 60)) $((HEIGHT - 33)) click 1
    sleep 1
done
shot start

run_tool() { # id
    onC curl -s -o /dev/null --max-time 5 -H "X-Tessra-Remote: 1" \
        "$url/command.xml?object_type=Tool&object_id=$1&action=execute"
}
t_tool=$(date +%s.%N)
run_tool 1
sleep 1.5

# The keypad: the Universes tab, its one row; the key 3 of the pad, then typed keys.
xdo mousemove 443 70 click 1 sleep 1.5
xdo mousemove 352 150 click 1 sleep 1.5
t_keys=$(date +%s.%N)
xdo mousemove 1454 731 click 1 sleep 0.3
xdo key 0 shift+period 3 2 shift+2 9 0 sleep 0.5
shot keypad-typed
xdo key Return sleep 1.5
shot keypad
t_release=$(date +%s.%N)
xdo mousemove 1264 968 click 1 sleep 1.5

# The scene: a list of the Scenes category, its one row, then Play.
xdo mousemove 60 222 click --repeat 2 --delay 80 1 sleep 1.5
shot scenes
xdo mousemove 352 150 click 1 sleep 1.5
shot scene
t_play=$(date +%s.%N)
xdo mousemove 1264 732 click 1 sleep 6.5
# Fade time 0: Release and Play act at once.
xdo mousemove 1400 776 click --repeat 3 --delay 60 1 sleep 0.2 key ctrl+a 0 Tab sleep 0.5
t_release0=$(date +%s.%N)
xdo mousemove 1264 688 click 1 sleep 1.5
t_play0=$(date +%s.%N)
xdo mousemove 1264 732 click 1 sleep 1.5
shot scene-played

# The maker's devices: the Network Items tab.
xdo mousemove 541 70 click 1 sleep 1.5
xdo mousemove 372 172 click 1 sleep 1.5
shot node
# Enable RDM of Port 1.
fail=0
xdo mousemove 1313 715 click 1
until_state rdmMode0 1 10 || { echo "FAIL: Enable RDM did not reach port 1 of the node"; fail=1; }
window "\\[RDM Enabled\\]" 5 >/dev/null ||
    { echo "FAIL: the main window does not show RDM switched on"; fail=1; }
sleep 1
shot node-rdm
# Two more of the maker's nodes into the selection, then Identify.
xdo keydown ctrl mousemove 372 194 click 1 mousemove 372 216 click 1 keyup ctrl sleep 1.5
t_identify=$(date +%s.%N)
xdo mousemove 1315 681 click 1 sleep 1.5
shot nodes
# The 8-port switch alone.
xdo mousemove 372 150 click 1 sleep 1.5
shot switch
t_cable=$(date +%s.%N)
xdo mousemove 1266 807 click 1 sleep 2
shot cable-test
stop "$work/tshark.pid" >/dev/null
onA tshark -r "$work/wire.pcap" -T fields -e frame.time_epoch -e ip.dst -e data.data \
    >"$work/wire.txt" 2>/dev/null
echo "$(wc -l <"$work/wire.txt") datagrams to the devices"

python3 - "$work/wire.txt" "$t_tool" "$t_keys" "$t_release" "$t_play" "$t_release0" "$t_play0" \
    "$t_identify" "$t_cable" <<'PY' || fail=1
import sys
rows = []
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) == 3:
        rows.append((float(parts[0]), parts[1], bytes.fromhex(parts[2].replace(":", ""))))
tool, keys, release, play, release0, play0, identify, cable = (float(t) for t in sys.argv[2:10])
ok = True
def check(what, good):
    global ok
    print(("ok: " if good else "FAIL: ") + what)
    ok = ok and good
# The take-over packet: opcode 0x50 at offset 7, port byte 8, 512 values from 12, mask from 524.
def takeover(port, a, b):
    out = []
    for t, dst, d in rows:
        if dst == "198.18.0.2" and len(d) == 588 and d[7] == 0x50 and d[8] == port and a <= t < b:
            mask = [bool(d[524 + i // 8] >> (i % 8) & 1) for i in range(512)]
            out.append((t, list(d[12:524]), mask))
    return out
def levels(frame):
    return {i + 1: frame[1][i] for i in range(512) if frame[2][i]}
after_tool = takeover(0, tool, keys)
check(f"the Control tool sets 1-24 to 127 and nothing else: {after_tool and levels(after_tool[-1])}",
      bool(after_tool) and levels(after_tool[-1]) == {c: 127 for c in range(1, 25)})
after_keys = takeover(0, keys, release)
check(f"the typed 30 Thru 32 At 90 Enter leaves only 30-32 at 229: {after_keys and levels(after_keys[-1])}",
      bool(after_keys) and levels(after_keys[-1]) == {30: 229, 31: 229, 32: 229})
after_release = takeover(0, release, play)
check("Release clears every channel", bool(after_release) and levels(after_release[-1]) == {})
fade = takeover(1, play, release0)
firsts = [f[1][0] for f in fade if f[2][0]]
reached = [f[0] for f in fade if f[2][0] and f[1][:3] == [200, 100, 50]]
moved = next((f[0] for f in fade if f[2][0] and f[1][0] > 0), None)
duration = reached[0] - moved if reached and moved else -1
print(f"Play: {len(set(firsts))} distinct values, 200 reached {duration:.2f} s after the first step")
check("Play with the default fade time rises to the scene over about 5 s",
      len(set(firsts)) >= 20 and 4.3 <= duration <= 5.8 and firsts == sorted(firsts))
gone = takeover(1, release0, play0)
check("fade time 0: Release clears at once", bool(gone) and not any(gone[-1][2][:3]))
back = takeover(1, play0, identify)
quick = [f for f in back if f[2][0] and f[1][:3] == [200, 100, 50]]
check("fade time 0: Play sets the scene at once",
      bool(quick) and quick[0][0] - play0 < 0.6)
idents = sorted(dst for t, dst, d in rows if len(d) > 7 and d[7] == 0x04 and identify <= t < cable)
check(f"Identify reaches each selected node once: {idents}",
      idents == ["198.18.0.2", "198.18.0.4", "198.18.0.5"])
tests = [d[8] for t, dst, d in rows if dst == "198.18.0.3" and len(d) > 8 and d[7] == 0x42 and t >= cable]
check(f"Test Port 3 asks the switch for port index 2: {tests}", tests[:1] == [2])
sys.exit(0 if ok else 1)
PY
[ -n "${TESSRA_EXPLORE:-}" ] && { echo "exploring: $work"; sleep "${TESSRA_EXPLORE}"; }
stop "$work/tessra.pid" >/dev/null
[ $fail -eq 0 ] && echo "PASS" || tail -n 20 "$work/tessra.log"
exit $fail
