#!/usr/bin/env bash
# A scene of a fixture patched to a universe, on the wire. Host A (198.18.0.1) runs Tessrav4
# with a show of sACN universe 7 "Stage", the maker's node 4711 whose port 1 outputs it, and
# a three-channel fixture patched to universe 7 at address 1 (not to the node); host B
# (198.18.0.2) runs the simulated node (tessra-nodesim, factory settings) and tshark; host C
# calls the web remote. The station compares the node and asks; Enter programs it, so that
# its port outputs universe 7. Then the tool "Hold" plays a scene of 100, 150, 200 at once:
# the node's take-over stream for that port (0x50) carries the values at addresses 1-3 with
# their mask bits set; the universe tool "Release" (sACN 7) clears the universe's overrides:
# the mask bits end clear.
#   scene_universe_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: scene_universe_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tscnu Tessrav4 tessra-nodesim -- tshark python3 curl
url=http://198.18.0.1:8080
cleanup() { lab_down tshark tessra sim; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; tail -n 30 "$work/tessra.log"
    echo "--- device:"; cat "$work/state.txt" 2>/dev/null; tail -n 10 "$work/sim.log"
    exit 1
}

lab_up 3
lab_display

# Scene 1 "Base" (100, 150, 200); tools 1 Hold (a scene tool: play 1 at once) and 2 Release
# (a universe tool: release every channel of sACN 7).
mkdir -p "$home/.config/VEK lighting" "$home/.local" "$home/library"
cp -r "$here/../data/FixtureLibrary/." "$home/library/"
{
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0">'
    printf '<Universes><Universe><Generic ID="7" Name="Stage" Universe_Type="0" Description="Universe"/></Universe></Universes>'
    printf '<NetworkItems><NetworkItem><Generic ID="4711" Name="Stage Node" IP_Address="198.18.0.2" Description="Network Item" Item_Type="VEK Tessra nodetolva"/>'
    printf '<Port><Port_1 Type="Output" Mode="Single"><Primary UniverseID="7" UniverseType="sACN"/></Port_1></Port></NetworkItem></NetworkItems>'
    printf '<UsedFixtures><Fixture Manufacturer="Generic" Type="RGB Par" Mode="3ch"/></UsedFixtures>'
    printf '<Fixtures><Fixture><Generic ID="12" Name="Par" Manufacturer="Generic" Type="RGB Par" Mode="3ch" Description="Fixture"/><Patch_Information><Patch><All Patch_Mode="0" Universe="7" Universe_Type="0" Address="1"/></Patch></Patch_Information></Fixture></Fixtures>'
    printf '<Scenes><Scene><Generic ID="1" Name="Base" Description="Scene" Only_Controlled_Parameters="False"/><SceneFixtures><SceneFixture ID="12" ParameterCount="3" Val1="100" Val2="150" Val3="200"/></SceneFixtures></Scene></Scenes>'
    printf '<Tools>'
    printf '<Tool><Generic ID="1" Name="Hold" Description="Tool" Include_in_Web_View="True" Tool_Type="2"/><SceneTool Scene_Action="1" Scene_ID="1" Fade_Time="0"/></Tool>'
    printf '<Tool><Generic ID="2" Name="Release" Description="Tool" Include_in_Web_View="True" Tool_Type="1"/><UniverseTool Universe_ID="7" Universe_Action="0" Univeser_Type="0"/></Tool>'
    printf '</Tools></Tessra>\n'
} >"$home/stage.tsl"
printf 'LastShow=%s\nFixtureLibraryLocation=%s\n' "$home/stage.tsl" "$home/library/fixture.txt" \
    >"$home/.config/VEK lighting/Tessrav4.conf"
lab_tessra LC_ALL=C.UTF-8 LANG=C.UTF-8
lab_open_last_show "$home/stage.tsl" stage

# The device comes up with its factory settings: compared, asked, and programmed with Enter
# (the default answer).
lab_device tolva 4711 "Stage Node"
dlg=$(window "^Inequalities Detected for 'Stage Node'" 60) || die "the node was not compared"
picture "$dlg" scene-universe-question.png
xdo windowfocus --sync "$dlg" sleep 0.3 key Return
for _ in $(seq 1 75); do [ "$(state port0 | cut -c1-2)" = 02 ] && break; sleep 0.2; done
[ "$(state port0 | cut -c1-2)" = 02 ] || die "the node's port 1 was not programmed as output"
echo "the node was programmed: port 1 $(state port0 | cut -c1-16)"
sleep 3 # its next reports show the port's universe

onB sh -c 'echo $$ >"$1"; exec tshark -i eth0 -f "udp dst port 6517 and dst host 198.18.0.2" \
    -w "$2"' _ "$work/tshark.pid" "$work/wire.pcap" >"$work/tshark.log" 2>&1 &
sleep 3 # tshark listens

run() { # tool id: the web remote's request; prints the local time it was sent
    date +%s.%N
    onC curl -s -o /dev/null --max-time 5 -H "X-Tessra-Remote: 1" \
        "$url/command.xml?object_type=Tool&object_id=$1&action=execute"
}
t_hold=$(run 1); sleep 2.5
t_release=$(run 2); sleep 2.5
t_end=$(date +%s.%N)
stop "$work/tshark.pid" >/dev/null
onB tshark -r "$work/wire.pcap" -T fields -e frame.time_epoch -e data.data \
    >"$work/wire.txt" 2>/dev/null
echo "$(wc -l <"$work/wire.txt") datagrams to the node"

fail=0
python3 - "$work/wire.txt" "$t_hold" "$t_release" "$t_end" <<'PY' || fail=1
import sys
rows = []
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) != 2:
        continue
    data = bytes.fromhex(parts[1].replace(":", ""))
    # The take-over packet: opcode 0x50 at offset 7, port byte 8, 512 values, 64 mask bytes.
    if len(data) == 588 and data[7] == 0x50 and data[8] == 0:
        values = list(data[12:15])
        mask = [bool(data[524] >> i & 1) for i in range(3)]
        rows.append((float(parts[0]), values, mask))
hold, release, end = (float(t) for t in sys.argv[2:5])
ok = True
def check(what, good):
    global ok
    print(("ok: " if good else "FAIL: ") + what)
    ok = ok and good
def last_before(t):
    got = [r for r in rows if r[0] < t]
    return got[-1] if got else None
print(f"{len(rows)} take-over packets for port 1")
before = last_before(hold)
check(f"nothing taken over before Hold: {before and before[1:]}",
      before is None or before[2] == [False, False, False])
held = last_before(release)
check(f"Hold puts 100, 150, 200 with the mask bits set: {held and held[1:]}",
      held is not None and held[0] > hold and held[1] == [100, 150, 200] and
      held[2] == [True, True, True])
last = last_before(end)
check(f"Release ends with the mask bits clear: {last and last[1:]}",
      last is not None and last[0] > release and last[2] == [False, False, False])
sys.exit(0 if ok else 1)
PY

pid=$(cat "$work/tessra.pid")
kill -TERM "$pid"
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    if ask=$(X xdotool search --onlyvisible --name "^Exit$" 2>/dev/null | head -n1) && [ -n "$ask" ]; then
        X xdotool windowfocus "$ask" mousemove --window "$ask" 20 20 sleep 0.3 key Return
    fi
    sleep 0.2
done
[ $fail -eq 0 ] && echo "PASS" || tail -n 20 "$work/tessra.log"
exit $fail
