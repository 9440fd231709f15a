#!/usr/bin/env bash
# A scene of a fixture patched to a universe, on the wire, after an MVR import that brings
# fixtures of the same IDs. Host A (198.18.0.1) runs Tessrav4 with a show of sACN universe 7
# "Stage", the maker's node 4711 whose port 1 outputs it, and four three-channel fixtures 1-4
# ("House 1"-"House 4") patched to universe 7 at 1, 4, 7 and 10 (not to the node); host B
# (198.18.0.2) runs the simulated node (tessra-nodesim, factory settings) and tshark; host C
# calls the web remote. The station compares the node and asks; Enter programs it, so that
# its port outputs universe 7. File > Import > Import Patch then imports an MVR scene of five
# fixtures with the IDs 1-5 (the remembered adjustment file matches their type, so no picker
# opens): the end
# message names the four renumbered (1-4 become 6-9, the free 5 stays). Then the tool "Hold"
# plays the scene of fixture 2 (100, 150, 200) at once: the node's take-over stream for that
# port (0x50) carries the values at addresses 4-6 with their mask bits set and no other mask
# bit (not the imported fixture that asked for ID 2); the universe tool "Release" (sACN 7)
# clears the universe's overrides: the mask bits end clear. The saved show holds 9 fixtures,
# no two with one ID.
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

# Scene 1 "Base" of fixture 2 (100, 150, 200); tools 1 Hold (a scene tool: play 1 at once)
# and 2 Release (a universe tool: release every channel of sACN 7).
mkdir -p "$home/.config/VEK lighting" "$home/.local" "$home/library" "$home/rig"
cp -r "$here/../data/FixtureLibrary/." "$home/library/"
{
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0">'
    printf '<Universes><Universe><Generic ID="7" Name="Stage" Universe_Type="0" Description="Universe"/></Universe></Universes>'
    printf '<NetworkItems><NetworkItem><Generic ID="4711" Name="Stage Node" IP_Address="198.18.0.2" Description="Network Item" Item_Type="VEK Tessra nodetolva"/>'
    printf '<Port><Port_1 Type="Output" Mode="Single"><Primary UniverseID="7" UniverseType="sACN"/></Port_1></Port></NetworkItem></NetworkItems>'
    printf '<UsedFixtures><Fixture Manufacturer="Generic" Type="RGB Par" Mode="3ch"/></UsedFixtures><Fixtures>'
    for n in 1 2 3 4; do
        printf '<Fixture><Generic ID="%d" Name="House %d" Manufacturer="Generic" Type="RGB Par" Mode="3ch" Description="Fixture"/><Patch_Information><Patch><All Patch_Mode="0" Universe="7" Universe_Type="0" Address="%d"/></Patch></Patch_Information></Fixture>' \
            $n $n $((3 * n - 2))
    done
    printf '</Fixtures><Scenes><Scene><Generic ID="1" Name="Base" Description="Scene" Only_Controlled_Parameters="False"/><SceneFixtures><SceneFixture ID="2" ParameterCount="3" Val1="100" Val2="150" Val3="200"/></SceneFixtures></Scene></Scenes>'
    printf '<Tools>'
    printf '<Tool><Generic ID="1" Name="Hold" Description="Tool" Include_in_Web_View="True" Tool_Type="2"/><SceneTool Scene_Action="1" Scene_ID="1" Fade_Time="0"/></Tool>'
    printf '<Tool><Generic ID="2" Name="Release" Description="Tool" Include_in_Web_View="True" Tool_Type="1"/><UniverseTool Universe_ID="7" Universe_Action="0" Univeser_Type="0"/></Tool>'
    printf '</Tools></Tessra>\n'
} >"$home/stage.tsl"
# The MVR scene: fixtures 1-5 of one GDTF type on universe 7 from address 101; the adjustment
# file the wizard remembers matches the type to the library's RGB Par.
python3 - "$home/rig/rig.mvr" "$here/../data/GDTF/description.xml" <<'PY' || die "no MVR file"
import io, sys, zipfile
gdtf = io.BytesIO()
with zipfile.ZipFile(gdtf, "w", zipfile.ZIP_DEFLATED) as z:
    z.write(sys.argv[2], "description.xml")
fixtures = "".join(f"""<Fixture name="Rig {n}" uuid="8A1E3A30-0000-4000-8000-00000000010{n}">
  <GDTFSpec>Par.gdtf</GDTFSpec><GDTFMode>3ch</GDTFMode><FixtureID>{n}</FixtureID>
  <Addresses><Address break="0">7.{98 + 3 * n}</Address></Addresses></Fixture>
""" for n in range(1, 6))
scene = f"""<?xml version="1.0" encoding="UTF-8" standalone="no" ?>
<GeneralSceneDescription verMajor="1" verMinor="5"><UserData/><Scene><AUXData/><Layers>
<Layer name="Stage" uuid="8A1E3A30-0000-4000-8000-000000000001"><ChildList>
{fixtures}</ChildList></Layer></Layers></Scene></GeneralSceneDescription>
"""
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("GeneralSceneDescription.xml", scene)
    z.writestr("Par.gdtf", gdtf.getvalue())
PY
cat >"$home/rig/rig.adj" <<'ADJ'
<?xml version="1.0" encoding="UTF-8"?>
<Tessrav4_Adjustment_File version="1.0" type="mvr">
  <Fixture_Aliases>
    <Alias Import_Name="Par.gdtf [3ch]" Tessra_Name="Generic?RGB Par?3ch"/>
  </Fixture_Aliases>
</Tessrav4_Adjustment_File>
ADJ
printf 'LastShow=%s\nFixtureLibraryLocation=%s\nDefaultUniverseType=0\nLastAdjustFile=%s\n' \
    "$home/stage.tsl" "$home/library/fixture.txt" "$home/rig/rig.adj" >"$home/.config/VEK lighting/Tessrav4.conf"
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

# The MVR import through the wizard, as in patch_import_wizard.sh: F10 opens File; Import is
# its seventh item that can be chosen, Import Patch the second of its submenu.
open_wizard() {
    local downs
    for downs in 7 8 7 8; do
        xdo windowfocus --sync "$main" key --clearmodifiers F10 sleep 0.5
        for _ in $(seq 1 "$downs"); do xdo key Down sleep 0.15; done
        xdo key Right sleep 0.4 key Down sleep 0.3 key Return
        if wiz=$(window "^Import Patch File$" 5); then sleep 0.8; return 0; fi
        xdo key Escape sleep 0.3 key Escape sleep 0.3
    done
    return 1
}
open_wizard || die "Import Patch did not open the wizard"
xdo mousemove --window "$wiz" 303 60 sleep 0.2 click 1
dlg=$(window "^Select Patch File$" 10) || die "no patch file dialog"
xdo sleep 0.5 windowfocus --sync "$dlg" key --clearmodifiers ctrl+l sleep 0.3 \
    type --delay 10 "$home/rig/rig.mvr"
xdo sleep 0.3 key Return
# Keys for the wizard wait until the file dialog has gone: while it is up, the wizard takes
# none (seconds on a busy machine).
for _ in $(seq 1 100); do
    xdo search --onlyvisible --name "^Select Patch File$" >/dev/null 2>&1 || break
    sleep 0.2
done
sleep 0.5
for page in 1 2; do xdo windowfocus --sync "$wiz" key --clearmodifiers Return sleep 0.8; done
# The adjustment file matches the scene's one type already: no picker opens, the run ends
# with its message.
box=$(window "^Message$" 20) || die "the MVR import ended without its message"
window "^Pick Fixtures$" 1 >/dev/null && die "the picker opened for a type the adjustment file matches"
sleep 0.5
picture "$box" scene-universe-import-end.png
xdo windowfocus --sync "$box" key --clearmodifiers Return
for n in 1 2 3 4; do
    grep -q "\"Rig $n\": ID $n was taken, now $((n + 5))" "$work/tessra.log" ||
        die "the end message does not name Rig $n: $(grep 'Import of' "$work/tessra.log")"
done
grep -q "Import of rig.mvr: | 5 fixtures made | 0 fixtures updated | 4 fixtures renumbered" \
    "$work/tessra.log" || die "the import's counts: $(grep 'Import of' "$work/tessra.log")"
sleep 1

onB sh -c 'echo $$ >"$1"; exec tshark -i eth0 -f "udp dst port 6517 and dst host 198.18.0.2" \
    -w "$2"' _ "$work/tshark.pid" "$work/wire.pcap" >"$work/tshark.log" 2>&1 &
tshark_listening "$work/tshark.log"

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
        values = list(data[12:524])
        masked = [a + 1 for a in range(512) if data[524 + a // 8] >> (a % 8) & 1]
        rows.append((float(parts[0]), values, masked))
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
check(f"nothing taken over before Hold: {before and before[2]}",
      before is None or before[2] == [])
held = last_before(release)
check(f"Hold moves fixture 2 only: 100, 150, 200 at 4-6, masked {held and held[2]}",
      held is not None and held[0] > hold and held[1][3:6] == [100, 150, 200] and
      held[2] == [4, 5, 6])
last = last_before(end)
check(f"Release ends with the mask bits clear: {last and last[2]}",
      last is not None and last[0] > release and last[2] == [])
sys.exit(0 if ok else 1)
PY

# The saved show: the four and the five imported, no two with one ID.
xdo windowfocus --sync "$main" key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do grep -q "Rig 5" "$home/stage.tsl" && break; sleep 0.2; done
cp "$home/stage.tsl" "$art/scene-universe-saved.tsl"
python3 - "$home/stage.tsl" <<'PY' || fail=1
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
got = {f.find("Generic").get("Name"): f.find("Generic").get("ID")
       for f in root.find("Fixtures").findall("Fixture")}
print("fixtures:", got)
ids = list(got.values())
ok = len(ids) == 9 and len(set(ids)) == 9 and got.get("Rig 5") == "5" and got.get("Rig 2") == "7"
print(("ok: " if ok else "FAIL: ") + "9 fixtures, each ID once, Rig 2 now 7")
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
