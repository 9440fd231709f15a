#!/usr/bin/env bash
# The fixture control panel's values on the wire through a node. Host A (198.18.0.1) runs
# Tessrav4 with a show of one Acme Spot (Basic: intensity is its fifth channel) node-patched
# to port A of the maker's node 4711 at address 11; host B (198.18.0.2) runs the simulated
# node (tessra-nodesim) and tshark. With the fixture selected, Full on the panel's intensity
# control must put 255 at address 15 of the take-over stream's 0x50 packets with its mask
# bit set; Fade Out must take it down to 0 over about 5 s; Release must clear the mask bit.
# Pictures of the panel are kept.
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
lab_device tolva 4711 "Stage Node"
onB sh -c 'echo $$ >"$1"; exec tshark -i eth0 -f "udp dst port 6517 and dst host 198.18.0.2" \
    -w "$2"' _ "$work/tshark.pid" "$work/wire.pcap" >"$work/tshark.log" 2>&1 &

mkdir -p "$home/.config/VEK lighting" "$home/.local" "$home/library"
cp -r "$here/../data/FixtureLibrary/." "$home/library/"
{
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0">'
    printf '<UsedFixtures><Fixture Manufacturer="Acme" Type="Spot" Mode="Basic"/></UsedFixtures>'
    printf '<Fixtures><Fixture><Generic ID="1" Name="Spot left" Manufacturer="Acme" Type="Spot" Mode="Basic" Description="Fixture"/><Patch_Information><Patch><All Patch_Mode="1" Node_ID="4711" Port="0" Address="11"/></Patch></Patch_Information></Fixture></Fixtures>'
    printf '</Tessra>\n'
} >"$home/stage.tsl"
printf 'LastShow=%s\nFixtureLibraryLocation=%s\n' "$home/stage.tsl" "$home/library/fixture.txt" \
    >"$home/.config/VEK lighting/Tessrav4.conf"
lab_tessra LC_ALL=C.UTF-8 LANG=C.UTF-8
lab_open_last_show "$home/stage.tsl" stage
sleep 8 # the node found by its poll reply, online and read

# The Fixtures tab of the workspace, then its row: the panel shows the Basic page.
xdo windowfocus --sync "$main" sleep 0.3 mousemove --window "$main" 366 69 click 1 sleep 1
xdo mousemove --window "$main" 362 147 click 1 sleep 1.5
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
rows = []
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) != 2:
        continue
    data = bytes.fromhex(parts[1].replace(":", ""))
    # The take-over packet: opcode 0x50 at offset 7, port byte 8, 512 values, 64 mask bytes.
    if len(data) == 588 and data[7] == 0x50 and data[8] == 0:
        values = data[12:524]
        mask = [bool(data[524 + i // 8] >> (i % 8) & 1) for i in range(512)]
        rows.append((float(parts[0]), values, mask))
slider, full, fade, release, end = (float(t) for t in sys.argv[2:7])
ch = 14  # address 15: the fixture's fifth channel from address 11
ok = True
def check(what, good):
    global ok
    print(("ok: " if good else "FAIL: ") + what)
    ok = ok and good
def between(a, b):
    return [r for r in rows if a <= r[0] < b]
def last_before(t):
    got = [r for r in rows if r[0] < t]
    return got[-1] if got else None
def others_clear(r):
    return not any(m for i, m in enumerate(r[2]) if i != ch)
print(f"{len(rows)} take-over packets for port A")
s = last_before(full)
check(f"the slider's value at address 15 with its mask bit: {s and s[1][ch]}",
      s is not None and 100 <= s[1][ch] <= 160 and s[2][ch] and others_clear(s))
f = last_before(fade)
check(f"Full puts 255: {f and f[1][ch]}", f is not None and f[1][ch] == 255 and f[2][ch])
falling = [r for r in between(fade, release) if r[2][ch]]
values = [r[1][ch] for r in falling]
zero_at = next((r[0] for r in falling if r[1][ch] == 0), None)
start = next((r[0] for r in falling if r[1][ch] < 255), None)
took = zero_at - start if zero_at and start else -1
print(f"Fade Out: {len(set(values))} distinct values, 0 reached {took:.2f} s after the first step")
check("Fade Out falls to 0 over about 5 s",
      values == sorted(values, reverse=True) and len(set(values)) >= 20 and 4.0 <= took <= 6.5)
e = last_before(end)
check("Release clears the mask bit", e is not None and not e[2][ch] and others_clear(e))
sys.exit(0 if ok else 1)
PY
echo "PASS"
