#!/usr/bin/env bash
# The firmware update channel and the firmware check in the running Tessrav4. Host A
# (198.18.0.1) runs Tessrav4 and, on its loopback, an HTTPS server with a throw-away
# certificate that the settings trust (FirmwareArchiveCaFile); hosts B and C run
# tessra-nodesim --model updater: B a nodequenby (platform 262, serial 11), C a nodetolva
# (platform 259, serial 12). tshark on B records UDP 6464.
# - Scan Network makes both devices items of the program.
# - Utilities > Check Firmware fetches a zip holding nodequenby_120.dfu, nodepell.dfu and
#   nodepell_2.1.dfu and lists B only ("Nodes that can be updated"; picture kept).
# - Update Firmware on C with a scrambled 1000-byte image of B's platform skips C with one
#   "Message" box and writes nothing.
# - Update Firmware on B sends blocks 2-5, B holds the descrambled bytes, and B is rescanned.
# - Set IP Address on B, Static 192.168.1.20/255.255.255.0: tshark sees the golden 0x88
#   (20,1,168,192 / 0,255,255,255) twice per broadcast address; Dynamic sends zeros.
#   firmware_channel_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: firmware_channel_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tfwch Tessrav4 tessra-nodesim -- tshark python3 openssl cmp
cleanup() {
    [ -n "${serverPid:-}" ] && kill "$serverPid" 2>/dev/null
    lab_down tessra tshark simb simc
}
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; tail -n 40 "$work/tessra.log"
    echo "--- devices:"; cat "$work/b.state" "$work/c.state" 2>/dev/null
    picture root firmware-channel-failed.png
    exit 1
}

lab_up 3
lab_display

# A 1000-byte image of platform 262 (01 06 at 30-31), scrambled with the built-in key.
python3 - "$work/plain.bin" "$work/image.dfu" <<'PY'
import sys
data = bytearray((i * 37 + 11) & 0xFF for i in range(1000))
data[0:2] = b"\x55\xaa"
data[30:32] = b"\x01\x06"
open(sys.argv[1], "wb").write(data)
key = 0x7A3C19E5
c = [0x41C64E6D, 0x3039, 0x9E3779B9, 3, 7, 0x00010DCD, 0x2545F491, 0x3C6EF35F, 5,
     0x6C8E9CF5, 0x5851F42D]
state = (key + len(data)) & 0xFFFFFFFF
out = bytearray(data)
for i in range(len(out)):
    k, step = c[i % 11], i % 11
    if step in (0, 5, 10): state = (state * k) & 0xFFFFFFFF
    elif step in (1, 6): state = (state - k) & 0xFFFFFFFF
    elif step in (2, 7, 9): state = (state + k) & 0xFFFFFFFF
    elif step in (3, 8): state //= max(k, 1)
    else: state >>= k & 31
    out[i] ^= state & 0xFF
assert out[0:2] != b"\x55\xaa"
open(sys.argv[2], "wb").write(out)
PY

# The archive on an HTTPS server of host A's loopback.
mkdir -p "$work/www" "$work/pki"
python3 "$src/tests/vek-wxlib/FixtureLibrary/make_zip.py" "$work/www/firmware.zip" \
    text nodequenby_120.dfu image text nodepell.dfu image text nodepell_2.1.dfu image \
    text readme.txt notes || die "no archive"
pki=$work/pki
req="openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj"
$req /CN=TestCA -keyout "$pki/ca.key" -out "$pki/ca.pem" >/dev/null 2>&1 &&
    openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout "$pki/server.key" \
        -out "$pki/server.csr" >/dev/null 2>&1 &&
    printf 'subjectAltName=IP:127.0.0.1\n' >"$pki/ext.cnf" &&
    openssl x509 -req -in "$pki/server.csr" -CA "$pki/ca.pem" -CAkey "$pki/ca.key" \
        -CAcreateserial -days 2 -extfile "$pki/ext.cnf" -out "$pki/server.pem" >/dev/null 2>&1 ||
    die "no certificates"
onA ip link set lo up 2>/dev/null
coproc server { exec ip netns exec "${pre}1" python3 "$src/tests/vek-wxlib/Update/https_server.py" \
    "$pki/server.pem" "$pki/server.key" "$work/www"; }
serverPid=$server_PID
read -r -t 10 port <&"${server[0]}" || die "the HTTPS server did not start"
mkdir -p "$home/.config/VEK lighting"
cat >"$home/.config/VEK lighting/Tessrav4.conf" <<CONF
FirmwareArchiveUrl=https://127.0.0.1:$port/firmware.zip
FirmwareArchiveCaFile=$pki/ca.pem
CONF

onB sh -c 'echo $$ >"$1"; exec tshark -q -i eth0 -w "$2" -f "udp port 6464"' tshark \
    "$work/tshark.pid" "$work/wire.pcapng" >"$work/tshark.log" 2>&1 &
tshark_listening "$work/tshark.log"
sim() { # HOST NAME ADDRESS PLATFORM SERIAL
    local h=${1,,}
    "on$1" sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/sim$h.pid" "$bin/tessra-nodesim" \
        --model updater --name "$2" --address "$3" --platform "$4" --serial "$5" \
        --updated-firmware V1.21 --state "$work/$h.state" --image "$work/$h.image" \
        >"$work/$h.log" 2>&1 &
}
sim B "Lab Quenby" 198.18.0.2 262 11

lab_tessra LC_ALL=C.UTF-8 LANG=C.UTF-8
main=$(window "^Tessra v4 by VEK lighting") || die "no main window"
sleep 3
scan() { # Edit menu, from its end upwards: Redo, Undo, Scan Network
    xdo windowfocus --sync "$main" key --clearmodifiers alt+e sleep 0.8 key Up sleep 0.2 \
        key Up sleep 0.2 key Up sleep 0.2 key Return
}
found() {
    for _ in $(seq 1 50); do
        grep -q "Update channel: new device $1" "$work/tessra.log" && return 0
        sleep 0.2
    done
    return 1
}
scan
found "Lab Quenby (198.18.0.2)" || die "Scan Network did not find B"
# C comes second, so that it is the second item of the tree.
sim C "Lab Tolva" 198.18.0.3 259 12
sleep 1
scan
found "Lab Tolva (198.18.0.3)" || die "Scan Network did not find C"
sleep 2
picture "$main" firmware-channel-found.png

# Utilities is five menus right of File; Check Firmware is its last entry.
xdo windowfocus --sync "$main" key --clearmodifiers F10 sleep 0.5
for _ in 1 2 3 4 5; do xdo key Right sleep 0.2; done
xdo key Up sleep 0.3 key Return
list=$(window "^Nodes that can be updated$" 20) || die "the firmware check listed nothing"
sleep 1
picture "$list" firmware-check-list.png
grep -q "^Firmware check lists Lab Quenby$" "$work/tessra.log" || die "B is not listed"
grep -q "^Firmware check lists Lab Tolva$" "$work/tessra.log" && die "C is listed"
for name in nodequenby_120.dfu nodepell.dfu nodepell_2.1.dfu; do
    grep -qx "$name" "$work/tessra.log" || die "the archive's $name was not read"
done
grep -qx "readme.txt" "$work/tessra.log" && die "a file other than an image was read"
xdo windowfocus --sync "$list" sleep 0.3 key Escape
for _ in $(seq 1 25); do window "^Nodes that can be updated$" 1 >/dev/null || break; sleep 0.2; done
ls "$home"/tessra-firmware-* /tmp/tessra-firmware-* 2>/dev/null | grep -q . &&
    die "a work folder stayed behind"

# The devices' menu in the resource tree (category "Network Items", opened): entries counted
# from its end (Update Firmware is last, Set IP Address the one above).
category=(${TESSRA_TREE_CATEGORY:-88 157})
row() { echo "${TESSRA_TREE_ITEM_X:-133} $((${TESSRA_TREE_ITEM_Y:-179} + ($1 - 1) * ${TESSRA_TREE_ROW_H:-22}))"; }
xdo mousemove --window "$main" "${category[@]}" sleep 0.3 click 1 sleep 0.5 key Right sleep 0.5
menu() { # ROW UPS
    local at
    read -r -a at <<<"$(row "$1")"
    xdo mousemove --window "$main" "${at[@]}" sleep 0.3 click 1 sleep 0.5 click 3
    menu_up
    for _ in $(seq 1 "$2"); do xdo key Up sleep 0.2; done
    xdo key Return
    menu_gone
}
choose_image() {
    local dialog
    dialog=$(window "^Select new Firmware for the $1" 15) || die "Update Firmware asked for no image ($1)"
    xdo windowfocus --sync "$dialog" sleep 0.3 key ctrl+l sleep 0.3 type "$work/image.dfu"
    sleep 0.3
    xdo key Return
}

# C: another platform, skipped with one message.
menu 2 1
choose_image "VEK Tessra nodetolva"
box=$(window "^Message$" 20) || die "no message for the unsuitable image"
picture "$box" firmware-channel-unsuitable.png
xdo windowfocus --sync "$box" sleep 0.2 key Return
sleep 2
window "^Message$" 2 >/dev/null && die "a second message"
[ ! -s "$work/c.image" ] || die "C was written"

# B: its platform; the blocks follow the answers.
menu 1 1
choose_image "VEK Tessra nodequenby"
for _ in $(seq 1 100); do [ "$(sed -n 's/^firmware=//p' "$work/b.state")" = V1.21 ] && break; sleep 0.2; done
[ "$(sed -n 's/^firmware=//p' "$work/b.state")" = V1.21 ] || die "B was not updated"
cmp -n 1000 "$work/plain.bin" "$work/b.image" || die "B does not hold the descrambled image"
cmp -s -n 1000 "$work/image.dfu" "$work/b.image" && die "B holds the scrambled bytes"
sleep 3
picture "$main" firmware-channel-updated.png

# Set IP on C (B counts as lost after its update, so its menu has no Set IP Address).
# Static is chosen as C has an address. Places in the dialog: its fields, Dynamic and OK.
field_y=(97 143 190)
ip_dialog() {
    menu 2 2
    dialog=$(window "^Configure IP Settings$" 20) || die "Set IP Address asked nothing ($1)"
    sleep 0.5
}
ip_dialog static
xdo windowfocus --sync "$dialog" sleep 0.3
i=0
for value in 192.168.1.20 255.255.255.0 192.168.1.1; do
    xdo mousemove --window "$dialog" 180 "${field_y[$i]}" click 1 sleep 0.2 key ctrl+a type "$value"
    sleep 0.2
    i=$((i + 1))
done
picture "$dialog" ip-settings-static.png
xdo mousemove --window "$dialog" 215 236 click 1
for _ in $(seq 1 50); do [ "$(sed -n 's/^configured=//p' "$work/c.state")" = 192.168.1.20 ] && break; sleep 0.2; done
[ "$(sed -n 's/^configured=//p' "$work/c.state")" = 192.168.1.20 ] || die "C did not take the static address"
# The simulated device keeps answering from its lab address: the program's check after the
# send finds it there and says so before the next Set IP.
timeout 15 bash -c 'until grep -q "did not take the address 192.168.1.20" "$1"; do sleep 0.2; done' _ \
    "$work/tessra.log" || die "no word that C still answers from its old address"
sleep 1
ip_dialog dynamic
xdo windowfocus --sync "$dialog" sleep 0.3 mousemove --window "$dialog" 50 33 click 1 sleep 0.5
picture "$dialog" ip-settings-dynamic.png
xdo mousemove --window "$dialog" 215 236 click 1
for _ in $(seq 1 50); do [ "$(sed -n 's/^configured=//p' "$work/c.state")" = 0.0.0.0 ] && break; sleep 0.2; done
[ "$(sed -n 's/^configured=//p' "$work/c.state")" = 0.0.0.0 ] || die "C did not take Dynamic"
sleep 1

stop "$work/tshark.pid" >/dev/null
tshark -r "$work/wire.pcapng" -Y "ip.src == 198.18.0.1" -T fields -e ip.dst -e udp.payload \
    2>/dev/null >"$work/wire.txt"
python3 - "$work/wire.txt" <<'PY' || die "the wire does not show it"
import collections, sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1]) if "\t" in l]
rows = [(dst, bytes.fromhex(p)) for dst, p in rows if p]
cmd = lambda p: int.from_bytes(p[4:6], "big") if p[:4] == b"\x12\x34\x56\x78" else None
blocks = [int.from_bytes(p[8:12], "little") for d, p in rows if d == "198.18.0.2" and cmd(p) == 0x250]
print("blocks to B:", blocks)
assert sorted(set(blocks)) == [2, 3, 4, 5], blocks
last = max(i for i, (d, p) in enumerate(rows) if d == "198.18.0.2" and cmd(p) == 0x30)
assert any(cmd(p) == 0x10 for d, p in rows[last + 1:]), "no rescan after the disconnect"
ip = [(d, p) for d, p in rows if cmd(p) == 0x88]
for d, p in ip:
    print("0x88 to", d, p[8:26].hex())
static = bytes([0x00, 0x0C, 0x01, 0x03, 0, 0, 20, 1, 168, 192, 0, 255, 255, 255, 1, 1, 168, 192])
dynamic = bytes([0x00, 0x0C, 0x01, 0x03, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 1, 1, 168, 192])
for name, golden in (("static", static), ("dynamic", None)):
    sent = [(d, p) for d, p in ip if (p[8:26] == golden if golden else p[14:18] == bytes(4))]
    per = collections.Counter(d for d, _ in sent)
    print(name, dict(per))
    assert set(per) >= {"255.255.255.255", "198.18.0.255"}, per
    assert all(n == 2 for n in per.values()), per
    assert len(sent) == 2 * len(per), sent
    for d, p in sent:
        assert len(p) == 282, len(p)
        assert p[8:12] == static[0:4], p[8:12].hex()
assert len(ip) == 8, len(ip)
PY
echo "PASS"
