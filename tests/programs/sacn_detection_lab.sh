#!/usr/bin/env bash
# Detect sACN Universes in a lab of two hosts. olad on host 2 (198.18.0.2) sends sACN
# universes 5, 23 and 47; Tessrav4 on host 1 holds sACN universe 3, which receives nothing.
# Ctrl+D, From 1, To 60, OK: the station joins 1-20, 21-40 and 41-60 for 4 s each (seen in
# host 1's /proc/net/igmp), keeps the group of universe 3 throughout, turns the tool's icon
# until the end, and the saved show then holds universes 3, 5, 23 and 47 and no others.
#   sacn_detection_lab.sh BINDIR
set -u
bin=${1:?usage: sacn_detection_lab.sh BINDIR}
. "$(dirname "$0")/lab_host.sh"
lab_init tsdet Tessrav4 -- olad ola_patch ola_dev_info ola_streaming_client runuser python3
id olad >/dev/null 2>&1 || skip "no olad user"
die() { echo "FAIL: $*"; tail -n 30 "$work/tessra.log"; exit 1; }
cleanup() { lab_down sender tessra olad; }
trap cleanup EXIT
trap 'exit 1' INT TERM

lab_up 2
lab_display

# olad with only E1.31, on host 2's address; its output ports carry universes 5, 23 and 47.
C=$work/ola
mkdir -p "$C"
for p in artnet dummy espnet ftdidmx gpio karate kinet milinst opendmx openpixelcontrol osc \
    pathport renard sandnet shownet spi stageprofi uartdmx usbdmx usbserial; do
    echo 'enabled = false' >"$C/ola-$p.conf"
done
printf 'enabled = true\nip = 198.18.0.2\noutput_ports = 3\ninput_ports = 0\n' >"$C/ola-e131.conf"
chown -R olad "$C"
onB sh -c 'echo $$ >"$1"; exec runuser -u olad -- olad --no-register-with-dns-sd --no-http -c "$2"' \
    olad "$work/olad.pid" "$C" >"$work/olad.log" 2>&1 &
olad_serving onB 1 "$work/olad.pid"
p=0
for u in 5 23 47; do
    onB ola_patch -d 1 -p $p -u $u >/dev/null 2>&1
    olad_patched onB 1 $u || die "olad did not take universe $u"
    p=$((p + 1))
done
# Frames twice a second on each universe, as a console would send them.
onB sh -c 'echo $$ >"$1"; while :; do for u in 5 23 47; do
    ola_streaming_client -u $u -d 255,128,0 >/dev/null 2>&1; done; sleep 0.5; done' \
    sender "$work/sender.pid" &

mkdir -p "$home"
cat >"$home/show.tsl" <<'TSL'
<?xml version="1.0" encoding="UTF-8"?>
<Tessra version="4.0"><Universes><Universe><Generic ID="3" Name="Quiet" Universe_Type="0" Description="Universe"/></Universe></Universes></Tessra>
TSL
mkdir -p "$home/.config/VEK lighting"
printf 'LastShow=%s\n' "$home/show.tsl" >"$home/.config/VEK lighting/Tessrav4.conf"
lab_tessra
lab_open_last_show "$home/show.tsl" show
sleep 2
fail=0

# /proc/net/igmp of host 1, sampled every 0.2 s: the time and the sACN groups on eth0.
sampler='
import sys, time
end = time.time() + float(sys.argv[1])
t0 = time.time()
while time.time() < end:
    dev, out = None, []
    for line in open("/proc/net/igmp"):
        f = line.split()
        if line[0].isdigit():
            dev = f[1]
        elif dev == "eth0" and f and f[0].endswith("FFEF"):
            out.append(int(f[0][2:4], 16) * 256 + int(f[0][0:2], 16))
    print(round(time.time() - t0, 2), *sorted(out), flush=True)
    time.sleep(0.2)
'
echo "before: $(onA python3 -c "$sampler" 0.1)"

dlg=
for _ in 1 2 3; do
    xdo windowfocus --sync "$main" sleep 0.3 key --clearmodifiers ctrl+d
    dlg=$(window "^Detect sACN Universes\$" 5) && break
done
[ -n "$dlg" ] || die "Ctrl+D showed no dialog"
sleep 0.5
picture "$dlg" sacn-detection-dialog.png
# From keeps 1; To becomes 60.
xdo windowfocus --sync "$dlg" sleep 0.2 mousemove --window "$dlg" 110 85 click 1
sleep 0.3
xdo windowfocus --sync "$dlg" key --clearmodifiers ctrl+a type "60"
xdo key --clearmodifiers Tab
sleep 0.3
picture "$dlg" sacn-detection-dialog-60.png
# The sampler runs before OK, so that the first block is seen from its start.
onA python3 -c "$sampler" 17 >"$work/samples.txt" &
sampling=$!
for _ in $(seq 1 50); do [ -s "$work/samples.txt" ] && break; sleep 0.1; done
xdo windowfocus --sync "$dlg" key --clearmodifiers Return
sleep 2
picture "$main" sacn-detection-turning.png
wait $sampling
cp "$work/samples.txt" "$art/sacn-detection-igmp.txt"
python3 - "$work/samples.txt" <<'PY' || fail=1
import sys
ok = True
def check(what, good):
    global ok
    print(("ok: " if good else "FAIL: ") + what)
    ok = ok and good
samples = []
for line in open(sys.argv[1]):
    t, *g = line.split()
    samples.append((float(t), set(map(int, g))))
blocks = [set(range(1, 21)), set(range(21, 41)), set(range(41, 61))]
check("universe 3 stays joined in every sample", all(3 in g for _, g in samples))
for n, b in enumerate(blocks):
    seen = [t for t, g in samples if b <= g]
    span = (max(seen) - min(seen)) if seen else 0
    print(f"block {n + 1}: held from {min(seen) if seen else '-'} for {span:.2f} s")
    check(f"block {n + 1} held for about 4 s", seen and 3.0 <= span <= 4.6)
last = samples[-1][1]
check(f"after the end only the show's groups remain: {sorted(last)}",
      last == {3, 5, 23, 47})
sys.exit(0 if ok else 1)
PY
picture "$main" sacn-detection-done.png

xdo windowfocus --sync "$main" key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do grep -q 'ID="47"' "$home/show.tsl" && break; sleep 0.2; done
cp "$home/show.tsl" "$art/sacn-detection-saved.tsl"
python3 - "$home/show.tsl" <<'PY' || fail=1
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
got = sorted((int(g.get("ID")), g.get("Universe_Type"))
             for g in (u.find("Generic") for u in root.iter("Universe")))
print("universes:", got)
want = [(3, "0"), (5, "0"), (23, "0"), (47, "0")]
if got != want:
    print("FAIL: expected", want)
    sys.exit(1)
print("ok: the detection created exactly 5, 23 and 47")
PY

stop "$work/tessra.pid" || fail=1
[ $fail -eq 0 ] && echo "PASS"
exit $fail
