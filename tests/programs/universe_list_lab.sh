#!/usr/bin/env bash
# The station's universe list on the maker's socket. Host A (198.18.0.1) runs Tessrav4; host
# B (198.18.0.2) sends Art-Net universe 3, which makes the station create that universe. From
# then on the station must broadcast the universe list (opcode 0x44, 972 bytes) every 5 s
# with one record for universe 3, and answer B's list request (0x45) at once with it. tshark
# on A's interface decodes the lists from the raw UDP payload. Then an interface appears on A:
# the station must join the sACN group of universe 3 on it. A picture of the window with
# the universe is kept as an artefact.
#   universe_list_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: universe_list_lab.sh BINDIR}
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root for the namespaces"
for t in ip tshark xvfb-run python3; do command -v $t >/dev/null || skip "$t missing"; done
[ -x "$bin/Tessrav4" ] || { echo "FAIL: $bin/Tessrav4 missing"; exit 1; }
[ -x "$bin/tessra-dmx-sender" ] || { echo "FAIL: $bin/tessra-dmx-sender missing"; exit 1; }
bin=$(cd "$bin" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)

pre=tulst$$
work=$(mktemp -d)
art=${TESSRA_ARTIFACT_DIR:-$bin/../artifacts}
mkdir -p "$art"
. "$(dirname "$0")/lab_host.sh"
cleanup() {
    for p in tessra sender tshark; do stop "$work/$p.pid" >/dev/null; done
    wait 2>/dev/null
    TESSRA_LAB=$pre "$src/scripts/lab" down >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
die() { echo "FAIL: $*"; tail -n 30 "$work/tessra.log"; exit 1; }

TESSRA_LAB=$pre "$src/scripts/lab" up 2 >/dev/null || die "lab"
onA() { ip netns exec ${pre}1 "$@"; }
onB() { ip netns exec ${pre}2 "$@"; }

pcap=$work/lists.pcapng
onA sh -c 'echo $$ >"$1"; exec tshark -q -i eth0 -w "$2" -f "udp port 6517"' tshark \
    "$work/tshark.pid" "$pcap" >"$work/tshark.log" 2>&1 &
tshark_listening "$work/tshark.log"

mkdir -p "$work/home"
onA env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local" \
    xvfb-run -a -s "-screen 0 1600x1000x24 -dpi 96 -noreset -nolisten tcp" \
    sh -c 'echo $$ >"$1"; exec env GDK_BACKEND=x11 "$2"' tessra "$work/tessra.pid" \
    "$bin/Tessrav4" >"$work/tessra.log" 2>&1 &
sleep 4
onB sh -c 'echo $$ >"$1"; exec "$2" artnet 198.18.0.255 --universe 3 --fps 10 --frames 0' \
    sender "$work/sender.pid" "$bin/tessra-dmx-sender" >"$work/sender.log" 2>&1 &
sleep 12
# A list request from B: the answer follows within a second, between the periodic lists.
onB python3 - <<'EOF'
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
s.bind(("198.18.0.2", 0))
s.sendto(bytes([0x00, 0x36, 0x93, 0x16, 0x00, 0x01, 0x00, 0x45]), ("198.18.0.1", 6517))
EOF
sleep 8
# An interface that appears while the program runs: within a few seconds the station joins
# the sACN groups of its universes there too (239.255.0.3 for universe 3).
onA cat /proc/net/igmp >"$work/igmp-before.txt"
onA ip link add eth1 type veth peer name eth1p
onA ip addr add 198.18.5.1/24 brd 198.18.5.255 dev eth1
onA ip link set eth1p up
onA ip link set eth1 up
joined=0
for _ in $(seq 1 60); do
    # /proc/net/igmp: a device line, then its groups in little-endian hexadecimal.
    if onA awk '/^[0-9]/ { dev = $2 } dev == "eth1" && $1 == "0300FFEF" { found = 1 } END { exit !found }' /proc/net/igmp; then
        joined=1; break
    fi
    sleep 0.2
done
onA cat /proc/net/igmp >"$work/igmp-after.txt"
if command -v xwd >/dev/null && command -v xwdtopnm >/dev/null && command -v pnmtopng >/dev/null; then
    envof=$(tr '\0' '\n' </proc/"$(cat "$work/tessra.pid")"/environ 2>/dev/null)
    disp=$(echo "$envof" | sed -n 's/^DISPLAY=//p')
    auth=$(echo "$envof" | sed -n 's/^XAUTHORITY=//p')
    [ -n "$disp" ] && XAUTHORITY=$auth xwd -root -display "$disp" 2>/dev/null | xwdtopnm 2>/dev/null |
        pnmtopng >"$art/universe-list.png" 2>/dev/null
fi
fail=0
stop "$work/sender.pid" >/dev/null
stop "$work/tessra.pid" || fail=1
sleep 1
stop "$work/tshark.pid" >/dev/null
wait 2>/dev/null
cp "$pcap" "$art/universe-list.pcapng" 2>/dev/null

# time, source, destination, payload of every datagram from the station to 6517
tshark -r "$pcap" -Y "ip.src == 198.18.0.1 && udp.dstport == 6517" -T fields \
    -e frame.time_relative -e ip.dst -e data.data >"$work/sent.txt" 2>/dev/null
python3 - "$work/sent.txt" <<'EOF' || fail=1
import sys
lists = []
for line in open(sys.argv[1]):
    parts = line.split("\t")
    if len(parts) < 3:
        continue
    t, dst, data = float(parts[0]), parts[1], bytes.fromhex(parts[2].strip().replace(":", ""))
    if len(data) < 8 or data[:6] != bytes([0, 0x36, 0x93, 0x16, 0, 1]) or data[6:8] != b"\x00\x44":
        continue
    lists.append((t, dst, data))
print("captured %d universe lists" % len(lists))
ok = True
if not lists:
    print("FAIL: no universe list on UDP 6517"); sys.exit(1)
for t, dst, data in lists:
    if len(data) != 972:
        print("FAIL: list of %d bytes" % len(data)); ok = False; break
    count = data[8]
    rec = data[12:36]
    code = int.from_bytes(rec[20:22], "big")
    name = rec[:17].split(b"\0")[0].decode("cp1252", "replace")
    # The station names a universe it made after its address: "4 Art-Net" for Art-Net 3.
    if count != 1 or "Art-Net" not in name or not name.isprintable():
        print("FAIL: list with %d records, first named %r" % (count, name)); ok = False; break
# The periodic lists to the subnet broadcast come 5 s apart; the answer to the request is one
# more list between them (at the same moment as a periodic one when the request fell on it).
bcast = [t for t, dst, _ in lists if dst == "198.18.0.255"]
gaps = [b - a for a, b in zip(bcast, bcast[1:])]
print("lists to 198.18.0.255 at", ["%.2f" % t for t in bcast])
# A busy machine's late ticks stretch the period, never shorten it.
period = [g for g in gaps if 4.5 <= g <= 10]
if len(period) < 2:
    print("FAIL: fewer than two 5 s gaps between lists: %s" % gaps); ok = False
answers = [g for g in gaps if g < 4.5]
if not answers:
    print("FAIL: no list answered the request between the periodic ones"); ok = False
code = int.from_bytes(lists[-1][2][32:34], "big")
print("record: %r code 0x%04x" % (lists[-1][2][12:29].split(b"\0")[0], code))
if code != 0x0203:
    print("FAIL: universe code 0x%04x, not Art-Net 3 (0x0203)" % code); ok = False
sys.exit(0 if ok else 1)
EOF
if [ $joined -eq 1 ]; then
    echo "sACN group of universe 3 joined on the new interface"
else
    echo "FAIL: no sACN membership on the interface that appeared"; cat "$work/igmp-after.txt"; fail=1
fi
grep -q 0300FFEF "$work/igmp-before.txt" && echo "note: group was joined before the interface came"
[ $fail -eq 0 ] && echo "PASS"
exit $fail
