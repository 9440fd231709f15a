#!/usr/bin/env bash
# The companion link in the running program. Host A (198.18.0.1) runs Tessrav4 with a show
# "stage" of fixture 12, QR addressing and QR notes on and a notes folder; host B
# (198.18.0.2) is a scripted companion application; tshark listens on host A.
# - a poll from B gets 112 bytes: zeros in 10-47, the show name at 48;
# - a UID list with 01 00 00 00 34 12 0C 00 gets its 532-byte echo and a 288-byte "Found
#   Match" text "12: ..." to the broadcast address;
# - a poll from 127.0.0.1 or from A's own address, a poll with a wrong magic, a short list and
#   a 10-byte spoofed list get nothing;
# - a note from B for fixture 12 is acknowledged, lands in fixture 12's Note (the saved show)
#   and in FixtureNotesLog.csv, which python's csv module reads back as one field;
# - started again with both settings off: polls, lists and notes are ignored.
#   qzlink_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: qzlink_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tqzl Tessrav4 -- tshark python3
cleanup() { lab_down tessra tshark; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; tail -n 30 "$work/tessra.log"
    X xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"$art/qzlink-fail.png" 2>/dev/null
    cp "$work/qz.pcapng" "$art/qzlink.pcapng" 2>/dev/null
    exit 1
}

conf="$home/.config/VEK lighting/Tessrav4.conf"
notes=$home/notes
mkdir -p "$(dirname "$conf")" "$home/library" "$notes"
cp -r "$here/../data/FixtureLibrary/." "$home/library/"
{
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0">'
    printf '<Universes><Universe><Generic ID="1" Name="Main" Universe_Type="0" Description="Universe"/></Universe></Universes>'
    printf '<UsedFixtures><Fixture Manufacturer="Generic" Type="RGB Par" Mode="3ch"/></UsedFixtures>'
    printf '<Fixtures><Fixture><Generic ID="12" Name="Par 12" Manufacturer="Generic" Type="RGB Par" Mode="3ch" Description="Fixture"/><Patch_Information><Patch><All Patch_Mode="0" Universe="1" Universe_Type="0" Address="1"/></Patch></Patch_Information></Fixture></Fixtures></Tessra>\n'
} >"$home/stage.tsl"
settings() { # ON: 1 or 0 for both QR settings
    printf 'LastShow=%s\nFixtureLibraryLocation=%s\nRdmMode2=0\nUseQRRDMAddress=%s\nUseQRRDMNotes=%s\nFixtureNoteLogLocation=%s\n' \
        "$home/stage.tsl" "$home/library/fixture.txt" "$1" "$1" "$notes" >"$conf"
}
settings 1

lab_up 2
lab_display
pcap=$work/qz.pcapng
onA sh -c 'echo $$ >"$1"; exec tshark -q -i any -w "$2" -f "udp port 8224 or udp port 8225"' tshark \
    "$work/tshark.pid" "$pcap" >"$work/tshark.log" 2>&1 &
for _ in $(seq 1 300); do grep -q "Capturing on" "$work/tshark.log" && break; sleep 0.1; done
lab_tessra
lab_open_last_show "$home/stage.tsl" stage 30
sleep 2

# peer HOST KIND OUT [TARGET [BIND]]: one datagram from the scripted companion on that host;
# what comes back within 3 s is in $work/OUT, one "SOURCE LENGTH HEX" line each.
peer() {
    ip netns exec "${pre}$1" python3 "$here/qzlink_peer.py" "$2" "${4:-198.18.0.1}" "$work/$3" \
        "${5:-0.0.0.0:8224}"
    touch "$work/$3"
}
# from_a OUT LENGTH: the hex of the first datagram of that length host A sent there.
from_a() { sed -n "s/^198\\.18\\.0\\.1 $2 //p" "$work/$1" | head -n1; }
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# A poll from the companion: the show name at 48, zeros before it.
peer 2 poll poll.txt
reply=$(from_a poll.txt 112)
if [ -z "$reply" ]; then
    bad "no 112-byte poll reply"
else
    [ "${reply:0:20}" = "717a4c696e6b00010002" ] || bad "poll reply header ${reply:0:20}"
    [ "${reply:20:76}" = "$(printf '0%.0s' $(seq 1 76))" ] || bad "bytes 10-47 are not zero"
    [ "${reply:96:12}" = "737461676500" ] || bad "show name at 48: ${reply:96:12}"
fi

# A UID list: its echo, then the match report to the broadcast address.
peer 2 list list.txt
echo=$(from_a list.txt 532)
sent=$(python3 -c 'import sys
d=bytearray(532); d[0:10]=b"qzLink\0\1\0\x10"; d[10]=1
d[20:28]=bytes([1,0,0,0,0x34,0x12,0x0C,0]); d[8]=0x80; print(d.hex())')
[ "$echo" = "$sent" ] || bad "the echo is not the list with opcode 8010"
text=$(from_a list.txt 288)
report=$(python3 -c 'import sys; d=bytes.fromhex(sys.argv[1]); print(d[16:272].split(b"\0")[0].decode(), "|", d[272:288].split(b"\0")[0].decode())' "${text:-00}" 2>/dev/null)
echo "match report: $report"
case "$report" in "12: Generic RGB Par"*"| Found Match") ;; *) bad "no Found Match text for fixture 12" ;; esac

# Nothing for a poll from this computer, a wrong magic, a short or a spoofed list.
peer 1 poll own.txt 198.18.0.1 198.18.0.1:0
peer 1 poll loop.txt 127.0.0.1 127.0.0.1:0
peer 2 poll-bad-magic magic.txt
peer 2 list-short short.txt
peer 2 list-spoof spoof.txt
for f in own loop magic short spoof; do
    grep -q . "$work/$f.txt" && bad "an answer to the $f datagram: $(cut -c1-40 "$work/$f.txt")"
done

# A note from the companion for fixture 12: acknowledged, applied and logged (no application
# is announced), the next five-second pass at the latest.
peer 2 note note.txt
ack=$(from_a note.txt 393)
[ "${ack:16:4}" = "8031" ] || bad "no note acknowledgement"
for _ in $(seq 1 60); do grep -q "lamp flickers" "$notes/FixtureNotesLog.csv" 2>/dev/null && break; sleep 0.2; done
cp "$notes/FixtureNotesLog.csv" "$art/qzlink-FixtureNotesLog.csv" 2>/dev/null
python3 - "$notes/FixtureNotesLog.csv" <<'EOF' || bad "the notes log does not read back as one note"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="")))
assert rows[0] == ["EPOCH Time", "ISO Date", "ISO Time", "UID", "Note", "Showname", "Fixture ID",
                   "Username"], rows[0]
row = rows[1]
assert len(row) == 8, row
assert row[0] == "1765000000000" and row[3] == "0000-00000000", row
assert row[4] == "'=1+1, lamp flickers", row[4]
assert row[5] == "stage" and row[6] == "12" and row[7] == "peer", row
EOF
picture "$main" qzlink-main.png
xdo windowfocus --sync "$main" key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do grep -q 'Note="=1+1, lamp flickers"' "$home/stage.tsl" && break; sleep 0.2; done
grep -q 'Note="=1+1, lamp flickers"' "$home/stage.tsl" || bad "fixture 12 did not get the note"
stop "$work/tessra.pid" || exit 1

# Both settings off: polls, lists and notes are ignored.
settings 0
rm -f "$notes/FixtureNotesLog.csv"
lab_tessra
lab_open_last_show "$home/stage.tsl" stage 30
sleep 2
peer 2 poll off-poll.txt
peer 2 list off-list.txt
peer 2 note off-note.txt
sleep 6 # a pass
for f in off-poll off-list off-note; do
    grep -q "^198\\.18\\.0\\.1 " "$work/$f.txt" && bad "settings off, but $f was answered"
done
[ -e "$notes/FixtureNotesLog.csv" ] && bad "settings off, but the note was logged"
stop "$work/tessra.pid" || exit 1
stop "$work/tshark.pid" >/dev/null
cp "$pcap" "$art/qzlink.pcapng" 2>/dev/null

# On the wire: one poll reply in all, and none to this computer.
replies=$(tshark -r "$pcap" -Y "udp.srcport == 8224 && udp.length == 120" -T fields -e ip.dst 2>/dev/null |
    sort | uniq -c | tr '\n' ' ')
echo "poll replies on the wire: $replies"
[ "$(tshark -r "$pcap" -Y "udp.srcport == 8224 && udp.length == 120 && ip.dst == 198.18.0.2" 2>/dev/null |
    wc -l)" -eq 1 ] || bad "not exactly one poll reply to host B"
[ "$(tshark -r "$pcap" -Y "udp.srcport == 8224 && udp.length == 120 && (ip.dst == 127.0.0.1 || ip.dst == 198.18.0.1)" 2>/dev/null |
    wc -l)" -eq 0 ] || bad "a poll reply went to this computer"
broadcast=$(tshark -r "$pcap" -Y "ip.src == 198.18.0.1 && ip.dst == 198.18.0.255 && udp.dstport == 8224 && udp.length == 296" 2>/dev/null | wc -l)
[ "$broadcast" -ge 1 ] || bad "the match report did not go to 198.18.0.255"
echoes=$(tshark -r "$pcap" -Y "ip.src == 198.18.0.1 && udp.length == 540" 2>/dev/null | wc -l)
[ "$echoes" -eq 1 ] || bad "$echoes UID list echoes on the wire, not one"
[ $fail -eq 0 ] && echo "PASS"
exit $fail
