#!/usr/bin/env bash
# The fixture control panel's values on the wire through a node. Host A (198.18.0.1) runs
# Tessrav4 with a show of two Acme Spots (Basic: intensity is the fifth channel): "Spot left"
# node-patched to port A of the maker's node 4711 at address 11, "Spot right" patched to
# universe 1 (sACN) at address 21, which port B of the node outputs; host B (198.18.0.2) runs
# the simulated node (tessra-nodesim) and tshark. With both fixtures selected, the panel's
# intensity slider must put its value at address 15 of port A's and address 25 of port B's
# take-over packets (0x50) with their mask bits set, Full 255, Fade Out down to 0 over about
# 5 s, and Release must clear the mask bits. Pictures of the panel are kept.
#   fixture_control_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: fixture_control_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tfxc Tessrav4 tessra-nodesim -- tshark python3
cleanup() { lab_down tshark tessra sim; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() { echo "FAIL: $*"; tail -n 30 "$work/tessra.log"; picture root fixture-control-lab-failed.png; exit 1; }

lab_up 2
lab_display
lab_device tolva 4711 "Stage Node" --output-universes 1:0x0301
onB sh -c 'echo $$ >"$1"; exec tshark -i eth0 -f "udp dst port 6517 and dst host 198.18.0.2" \
    -w "$2"' _ "$work/tshark.pid" "$work/wire.pcap" >"$work/tshark.log" 2>&1 &
tshark_listening "$work/tshark.log"

mkdir -p "$home/.config/VEK lighting" "$home/.local" "$home/library"
cp -r "$here/../data/FixtureLibrary/." "$home/library/"
{
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0">'
    printf '<UsedFixtures><Fixture Manufacturer="Acme" Type="Spot" Mode="Basic"/></UsedFixtures>'
    printf '<Universes><Universe><Generic ID="1" Name="Stage" Universe_Type="0" Description="Universe"/></Universe></Universes>'
    printf '<Fixtures><Fixture><Generic ID="1" Name="Spot left" Manufacturer="Acme" Type="Spot" Mode="Basic" Description="Fixture"/><Patch_Information><Patch><All Patch_Mode="1" Node_ID="4711" Port="0" Address="11"/></Patch></Patch_Information></Fixture>'
    printf '<Fixture><Generic ID="2" Name="Spot right" Manufacturer="Acme" Type="Spot" Mode="Basic" Description="Fixture"/><Patch_Information><Patch><All Patch_Mode="0" Universe="1" Universe_Type="0" Address="21"/></Patch></Patch_Information></Fixture></Fixtures>'
    printf '</Tessra>\n'
} >"$home/stage.tsl"
printf 'LastShow=%s\nFixtureLibraryLocation=%s\n' "$home/stage.tsl" "$home/library/fixture.txt" \
    >"$home/.config/VEK lighting/Tessrav4.conf"
lab_tessra LC_ALL=C.UTF-8 LANG=C.UTF-8
lab_open_last_show "$home/stage.tsl" stage
sleep 8 # the node found by its poll reply, online and read

# The Fixtures tab of the workspace, then its two rows: the panel shows the Basic page.
xdo windowfocus --sync "$main" sleep 0.3 mousemove --window "$main" 366 69 click 1 sleep 1
xdo mousemove --window "$main" 362 147 click 1 sleep 0.3
xdo keydown shift mousemove --window "$main" 362 167 click 1 keyup shift sleep 1.5
picture "$main" fixture-control-lab-basic.png
# In main-window pixels (default layout at 1600x1000): the intensity slider's track from 1232
# to 1576 at 832, Full and Fade Out below it, Release the page's first command.
t_slider=$(date +%s.%N)
xdo mousemove --window "$main" 1404 832 click 1
sleep 2
t_full=$(date +%s.%N)
xdo mousemove --window "$main" 1406 904 click 1
sleep 2
picture "$main" fixture-control-lab-full.png
t_fade=$(date +%s.%N)
xdo mousemove --window "$main" 1531 904 click 1
sleep 7.5
picture "$main" fixture-control-lab-faded.png
t_release=$(date +%s.%N)
xdo mousemove --window "$main" 1268 731 click 1
sleep 2
t_end=$(date +%s.%N)
stop "$work/tshark.pid" >/dev/null
onB tshark -r "$work/wire.pcap" -T fields -e frame.time_epoch -e data.data \
    >"$work/wire.txt" 2>/dev/null
echo "$(wc -l <"$work/wire.txt") datagrams to the node"

python3 - "$work/wire.txt" "$t_slider" "$t_full" "$t_fade" "$t_release" "$t_end" <<'PY' || die "the wire does not show the panel's values"
import sys
rows = {0: [], 1: []}
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) != 2:
        continue
    data = bytes.fromhex(parts[1].replace(":", ""))
    # The take-over packet: opcode 0x50 at offset 7, port byte 8, 512 values, 64 mask bytes.
    if len(data) == 588 and data[7] == 0x50 and data[8] in rows:
        values = data[12:524]
        mask = [bool(data[524 + i // 8] >> (i % 8) & 1) for i in range(512)]
        rows[data[8]].append((float(parts[0]), values, mask))
slider, full, fade, release, end = (float(t) for t in sys.argv[2:7])
ok = True
def check(what, good):
    global ok
    print(("ok: " if good else "FAIL: ") + what)
    ok = ok and good
# Port A: address 15 (the fifth channel from 11); port B: address 25 (from 21).
for port, ch in ((0, 14), (1, 24)):
    name = "AB"[port]
    got = rows[port]
    def between(a, b):
        return [r for r in got if a <= r[0] < b]
    def last_before(t):
        before = [r for r in got if r[0] < t]
        return before[-1] if before else None
    def others_clear(r):
        return not any(m for i, m in enumerate(r[2]) if i != ch)
    print(f"port {name}: {len(got)} take-over packets")
    s = last_before(full)
    check(f"port {name}: the slider's value at address {ch + 1} with its mask bit: {s and s[1][ch]}",
          s is not None and 100 <= s[1][ch] <= 160 and s[2][ch] and others_clear(s))
    f = last_before(fade)
    check(f"port {name}: Full puts 255: {f and f[1][ch]}",
          f is not None and f[1][ch] == 255 and f[2][ch])
    falling = [r for r in between(fade, release) if r[2][ch]]
    values = [r[1][ch] for r in falling]
    zero_at = next((r[0] for r in falling if r[1][ch] == 0), None)
    start = next((r[0] for r in falling if r[1][ch] < 255), None)
    took = zero_at - start if zero_at and start else -1
    print(f"port {name}: Fade Out: {len(set(values))} values, 0 reached {took:.2f} s after the first step")
    check(f"port {name}: Fade Out falls to 0 over about 5 s",
          values == sorted(values, reverse=True) and len(set(values)) >= 20 and 4.0 <= took <= 6.5)
    e = last_before(end)
    check(f"port {name}: Release clears the mask bit",
          e is not None and not e[2][ch] and others_clear(e))
sys.exit(0 if ok else 1)
PY
echo "PASS"
