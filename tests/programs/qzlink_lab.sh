#!/usr/bin/env bash
# The companion link in the running program. Host A (198.18.0.1) runs Tessrav4 with a show
# "stage" of fixture 12, QR addressing and QR notes on and a notes folder; host B
# (198.18.0.2) runs the companion peer (tessra-qz-peer); tshark listens on host A.
# - a poll from B gets 112 bytes: zeros in 10-47, the show name at 48;
# - a UID list with 01 00 00 00 34 12 0C 00 gets its 532-byte echo and a 288-byte "Found
#   Match" text "12: ..." to the broadcast address;
# - a poll from 127.0.0.1 or from A's own address, a poll with a wrong magic, a short list and
#   a 10-byte spoofed list get nothing;
# - a note from B for fixture 12 is acknowledged, lands in fixture 12's Note (the saved show)
#   and in FixtureNotesLog.csv, which python's csv module reads back as one field;
# - with an application announcing itself from host C (198.18.0.3), a note from B is
#   forwarded to C's port 8225 instead, and a note the user types into fixture 12's Note
#   cell goes to C three times and then, unacknowledged, into the log;
# - started again with both settings off: polls, lists and notes are ignored;
# - started with port 8224 held by a socket that does not share it: "Error initializing
#   qzLink socket" in a "Message" box, and the show still opens.
#   qzlink_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: qzlink_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tqzl Tessrav4 tessra-qz-peer -- tshark python3
cleanup() { lab_down tessra app blocker tshark; }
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

lab_up 3
lab_display
pcap=$work/qz.pcapng
onA sh -c 'echo $$ >"$1"; exec tshark -q -i any -w "$2" -f "udp port 8224 or udp port 8225"' tshark \
    "$work/tshark.pid" "$pcap" >"$work/tshark.log" 2>&1 &
tshark_listening "$work/tshark.log"
lab_tessra
lab_open_last_show "$home/stage.tsl" stage 30
sleep 2

# peer HOST OUT ARGS...: the companion peer (tessra-qz-peer) on that host; what it received
# is in $work/OUT, one "recv op=..." line per datagram (with its hex).
peer() {
    local host=$1 out=$2
    shift 2
    ip netns exec "${pre}$host" "$bin/tessra-qz-peer" "$@" --dump >"$work/$out" 2>>"$work/peer.err"
}
# hexof OUT OP LEN: the hex of the first datagram of that opcode and length from host A.
hexof() {
    grep -m1 "^recv op=$2 len=$3 from=198\\.18\\.0\\.1:" "$work/$1" | sed -n 's/.* hex=\([0-9a-f]*\).*/\1/p'
}
fail=0
bad() { echo "FAIL: $*"; fail=1; }
A=198.18.0.1

# A poll from the companion: the show name at 48, zeros before it.
peer 2 poll.txt poll --to $A || bad "no poll reply: $(tail -n2 "$work/peer.err")"
reply=$(hexof poll.txt 0x0002 112)
if [ -z "$reply" ]; then
    bad "no 112-byte poll reply"
else
    [ "${reply:0:20}" = "717a4c696e6b00010002" ] || bad "poll reply header ${reply:0:20}"
    [ -z "$(echo "${reply:20:76}" | tr -d 0)" ] || bad "bytes 10-47 are not zero"
    [ "${reply:96:12}" = "737461676500" ] || bad "show name at 48: ${reply:96:12}"
fi

# A UID list: its echo, then the match report to the broadcast address.
peer 2 list.txt uids --to $A 1234-00000001:12 --linger 1500 || bad "no UID list echo"
echo=$(hexof list.txt 0x8010 532)
{ [ "${echo:0:20}" = "717a4c696e6b00018010" ] && [ "${echo:20:2}" = 01 ] &&
    [ "${echo:40:16}" = 0100000034120c00 ] && [ -z "$(echo "${echo:56}" | tr -d 0)" ]; } ||
    bad "the echo is not the list with opcode 8010: ${echo:0:60}"
report=$(grep -m1 "^recv op=0x0020 len=288 from=198\\.18\\.0\\.1:" "$work/list.txt")
echo "match report: ${report% hex=*}"
case "$report" in *'text="12: Generic RGB Par'*'title="Found Match"'*) ;;
    *) bad "no Found Match text for fixture 12" ;; esac

# Nothing for a poll from this computer, a wrong magic, a short or a spoofed list.
peer 1 own.txt poll --to $A --bind 0 --expect 0 || bad "a poll from $A was answered"
peer 1 loop.txt poll --to 127.0.0.1 --bind 0 --expect 0 || bad "a poll from 127.0.0.1 was answered"
peer 2 magic.txt poll --to $A --magic qzLonk --expect 0 || bad "a poll with a wrong magic was answered"
peer 2 short.txt uids --to $A 1234-00000001:12 --length 531 --expect 0 ||
    bad "a short UID list was answered"
peer 2 spoof.txt uids --to $A 1234-00000001:12 --length 10 --expect 0 ||
    bad "a 10-byte spoofed UID list was answered"

# A note from the companion for fixture 12: acknowledged, applied and logged (no application
# is announced), the next five-second pass at the latest.
peer 2 note.txt note --to $A --uid N/A --fixture 12 --text '=1+1, lamp flickers' \
    --stamp 1765000000000 --show 'Peer show' --user peer || bad "no note acknowledgement"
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

# With an application announcing itself from host C, a note from B goes on to C's 8225 with
# this show's name, and not into the log.
(onC sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/app.pid" "$bin/tessra-qz-peer" app --for 60 \
    --announce-to $A --every 1000 --dump >"$work/app.txt" 2>"$work/app.err" &)
sleep 2.5
peer 2 note2.txt note --to $A --uid N/A --fixture 12 --text 'second note' --stamp 1765000001000 \
    --user peer || bad "no acknowledgement of the second note"
for _ in $(seq 1 30); do grep -q 'text="second note"' "$work/app.txt" && break; sleep 0.2; done
picture "$main" qzlink-main.png
forwarded=$(grep -m1 "^recv op=0x0031 len=393 from=198\\.18\\.0\\.1:" "$work/app.txt")
case "$forwarded" in *'text="second note"'*'show="stage"'*) ;;
    *) bad "the note was not forwarded to the application: $(head -c 300 "$work/app.txt")" ;; esac
grep -q "second note" "$notes/FixtureNotesLog.csv" && bad "a forwarded note was logged too"
xdo windowfocus --sync "$main" key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do grep -q 'Note="second note"' "$home/stage.tsl" && break; sleep 0.2; done
grep -q 'Note="second note"' "$home/stage.tsl" || bad "fixture 12 did not get the received note"

# A note the user writes into fixture 12's Note cell: the application, which never
# acknowledges, gets it at once and at the next two passes; the third pass logs it.
# Main-window coordinates of a window that fills the 1600x1000 screen: the resource tree's
# "Fixtures" (opened, its first fixture selected) and the property grid's Note value.
fixtures=(${TESSRA_TREE_FIXTURES:-63 91})
note_cell=(${TESSRA_NOTE_CELL:-1497 366})
xdo windowfocus --sync "$main" sleep 0.3 mousemove --window "$main" "${fixtures[@]}" sleep 0.3 \
    click 1 sleep 0.5 key Right sleep 0.5 key Down sleep 1.5
xdo mousemove --window "$main" "${note_cell[@]}" sleep 0.3 click 1 sleep 0.8
xdo type --delay 30 "Lens cracked, replace"
xdo sleep 0.3 key Return
for _ in $(seq 1 150); do grep -q "Lens cracked" "$notes/FixtureNotesLog.csv" 2>/dev/null && break; sleep 0.2; done
picture "$main" qzlink-note-edited.png
sends=$(grep -c '^recv op=0x0031 len=393 from=198\.18\.0\.1:.*text="Lens cracked, replace"' "$work/app.txt")
echo "sends of the note made here: $sends"
[ "$sends" -eq 3 ] || bad "the note made here went out $sends times, not 3"
# Its UID field is the fixture's RDM UID, still waiting for the device of the UID list.
grep -q ',Pending 1234-00000001,"Lens cracked, replace",stage,12,' "$notes/FixtureNotesLog.csv" ||
    bad "the unacknowledged note is not in the log: $(tail -n1 "$notes/FixtureNotesLog.csv")"
stop "$work/app.pid" >/dev/null
stop "$work/tessra.pid" || exit 1

# Both settings off: polls, lists and notes are ignored.
settings 0
rm -f "$notes/FixtureNotesLog.csv"
lab_tessra
lab_open_last_show "$home/stage.tsl" stage 30
sleep 2
peer 2 off-poll.txt poll --to $A --expect 0 || bad "settings off, but a poll was answered"
peer 2 off-list.txt uids --to $A 1234-00000001:12 --expect 0 ||
    bad "settings off, but a UID list was answered"
peer 2 off-note.txt note --to $A --uid N/A --fixture 12 --text ignored --expect 0 ||
    bad "settings off, but a note was acknowledged"
sleep 6 # a pass
[ -e "$notes/FixtureNotesLog.csv" ] && bad "settings off, but the note was logged"
stop "$work/tessra.pid" || exit 1

# Port 8224 held by a socket that does not share it: the program says so and runs on.
(onA sh -c 'echo $$ >"$1"; exec python3 -c "import socket, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((\"0.0.0.0\", 8224))
time.sleep(120)"' _ "$work/blocker.pid" &)
# The program must start only once the blocker holds the port, however slowly Python starts.
for _ in $(seq 1 100); do onA ss -Huln 'sport = :8224' | grep -q . && break; sleep 0.1; done
onA ss -Huln 'sport = :8224' | grep -q . || bad "the blocker did not take port 8224"
lab_tessra
if box=$(window "^Message$" 30); then
    picture "$box" qzlink-socket-error.png
    xdo windowfocus --sync "$box" sleep 0.3 key Return
    lab_open_last_show "$home/stage.tsl" stage 30
else
    bad "no message that the qzLink socket could not be opened"
fi
stop "$work/tessra.pid" || exit 1
stop "$work/blocker.pid" >/dev/null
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
