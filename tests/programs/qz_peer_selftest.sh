#!/usr/bin/env bash
# The qzLink companion peer against itself on loopback: the bytes it sends are checked at the
# offsets of the link's layout (hex dumps of a second peer), the fields it prints from
# hand-made datagrams are the ones those bytes hold, and a note acknowledged by the peer
# playing the application comes back with every field as sent.
#   qz_peer_selftest.sh BINDIR   (in a private network namespace: scripts/netns)
set -u
bin=${1:?usage: qz_peer_selftest.sh BINDIR}
. "$(dirname "$0")/freeze_bound.sh"
peer=$bin/tessra-qz-peer
[ -x "$peer" ] || { echo "FAIL: $peer missing"; exit 1; }
work=$(mktemp -d)
fail=0
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
bad() { echo "FAIL: $*"; fail=1; }

# bg NAME ARGS...: the peer in the background, stdout and stderr in $work/NAME.out/.err; back
# once its socket is bound.
bg() {
    local name=$1
    shift
    "$peer" "$@" >"$work/$name.out" 2>"$work/$name.err" &
    pids+=($!)
    for _ in $(seq 1 100); do grep -q "^listening" "$work/$name.err" && return 0; sleep 0.05; done
    bad "$name did not bind: $(cat "$work/$name.err")"
}
# joined: waits for the last peer started and forgets it, so that cleanup signals only peers
# still running; its status is the peer's.
joined() {
    local pid=${pids[-1]} rc
    wait "$pid"
    rc=$?
    unset 'pids[-1]'
    return "$rc"
}
# hexof FILE OP: the hex dump of the first datagram of that opcode printed in FILE.
hexof() { grep -m1 "^recv op=$2 " "$1" | sed -n 's/.* hex=\([0-9a-f]*\).*/\1/p'; }
# at HEX OFFSET SIZE: those bytes of a hex dump.
at() { echo "${1:$(($2 * 2)):$(($3 * 2))}"; }
# expect_bytes WHAT HEX OFFSET SIZE WANT
expect_bytes() {
    local got
    got=$(at "$2" "$3" "$4")
    [ "$got" = "$5" ] || bad "$1: bytes $3+$4 are $got, want $5"
}
# zeros HEX OFFSET SIZE: true when those bytes are all zero.
zeros() { [ -z "$(at "$1" "$2" "$3" | tr -d 0)" ]; }
asc() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }

# 1. A UID list as the table lays it out: count at 10, entries of six UID bytes (least
#    significant first) and a little-endian fixture ID from 20; a lie in byte 10 and a cut
#    datagram print no entry it does not hold.
bg list listen --port 8224 --for 2 --dump
"$peer" uids --to 127.0.0.1 --bind 0 --timeout 0 --expect 0 1234-00000001:12 7ff0-89ABCDEF:65535 \
    2>"$work/uids.err" || bad "uids: $(cat "$work/uids.err")"
"$peer" uids --to 127.0.0.1 --bind 0 --timeout 0 --expect 0 --count 5 --length 36 \
    1234-00000001:12 7FF0-89ABCDEF:65535 2>/dev/null
"$peer" poll --to 127.0.0.1 --bind 0 --timeout 0 --expect 0 --magic qzLinX --version 2 \
    --length 12 2>/dev/null
"$peer" announce --to 127.0.0.1 2>/dev/null || bad "announce failed"
sleep 0.3
h=$(hexof "$work/list.out" 0x0010)
[ ${#h} -eq 1064 ] || bad "UID list is $((${#h} / 2)) bytes, want 532"
expect_bytes "list header" "$h" 0 10 "$(asc qzLink)00010010"
expect_bytes "list count" "$h" 10 1 02
expect_bytes "list entry 1" "$h" 20 8 0100000034120c00
expect_bytes "list entry 2" "$h" 28 8 efcdab89f07fffff
zeros "$h" 11 9 && zeros "$h" 36 496 || bad "UID list has stray bytes: $h"
grep -q "^recv op=0x0010 len=532 .* count=2 entry=1234-00000001:12 entry=7FF0-89ABCDEF:65535 hex" \
    "$work/list.out" || bad "UID list printed as: $(grep -m1 0x0010 "$work/list.out")"
grep -q "^recv op=0x0010 len=36 .* count=5 entry=1234-00000001:12 entry=7FF0-89ABCDEF:65535 hex" \
    "$work/list.out" || bad "cut UID list printed as: $(grep 'len=36' "$work/list.out")"
grep -q "^recv op=0x0001 len=12 from=127.0.0.1:[0-9]* magic=\"qzLinX\" version=2 hex=$(asc qzLinX)000200010000$" \
    "$work/list.out" || bad "odd poll printed as: $(grep 0x0001 "$work/list.out")"
grep -q "^recv op=0x0030 len=10 .* hex=$(asc qzLink)00010030$" "$work/list.out" ||
    bad "announcement printed as: $(grep 0x0030 "$work/list.out")"
joined

# 2. Datagrams made by hand from the tables, as the program sends them, decoded: the poll
#    reply's show name at 48, the text message's kind, value, text and title, an echo.
reply=$(asc qzLink)00010002$(printf '%076d' 0)$(asc "Gala Night")
text=$(asc qzLink)0001002001$(printf '0bb8000000')$(asc "12: Maker Spot 575")
text=$text$(printf '%0*d' $((544 - ${#text})) 0)$(asc "Found Match")0000000000
bg screen listen --port 8224 --for 1.5
"$peer" raw --to 127.0.0.1 --port 8224 --bind 0 --timeout 0 --hex "$reply" 2>/dev/null
"$peer" raw --to 127.0.0.1 --port 8224 --bind 0 --timeout 0 --hex "$text" 2>/dev/null
"$peer" raw --to 127.0.0.1 --port 8224 --bind 0 --timeout 0 \
    --hex "$(asc qzLink)00018010 01 000000000000000000 01000000341200" 2>/dev/null
joined
grep -q '^recv op=0x0002 len=58 .* show="Gala Night"$' "$work/screen.out" ||
    bad "poll reply printed as: $(grep 0x0002 "$work/screen.out")"
grep -q '^recv op=0x0020 len=288 .* kind=1 value=3000 text="12: Maker Spot 575" title="Found Match"$' \
    "$work/screen.out" || bad "text message printed as: $(grep 0x0020 "$work/screen.out")"
grep -q '^recv op=0x8010 len=27 .* count=1$' "$work/screen.out" ||
    bad "short echo printed as: $(grep 0x8010 "$work/screen.out")"

# 3. A note to the peer playing the application with --ack: the record's bytes at their
#    offsets, and the acknowledgement back at the sender's 8224 with every field as sent.
bg app app --for 3 --ack --dump
"$peer" note --to 127.0.0.1 --port 8225 --uid '1234-00000001*' --fixture 300 \
    --text 'Lamp, "dim" Ø' --stamp 1700000000000 --show 'Main Show' --user tech --timeout 2 \
    >"$work/note.out" 2>"$work/note.err" || bad "note got no ack: $(cat "$work/note.err")"
"$peer" note --to 127.0.0.1 --port 8225 --uid N/A --fixture 12 --text x --timeout 2 \
    >"$work/note2.out" 2>/dev/null || bad "second note got no ack"
kill -TERM "${pids[-1]}"
joined || bad "app ended with $?: $(cat "$work/app.err")"
h=$(hexof "$work/app.out" 0x0031)
[ ${#h} -eq 786 ] || bad "note is $((${#h} / 2)) bytes, want 393"
expect_bytes "note header" "$h" 0 10 "$(asc qzLink)00010031"
expect_bytes "note UID" "$h" 10 6 010000003412
expect_bytes "note fixture" "$h" 16 2 2c01
expect_bytes "note stamp" "$h" 18 14 "$(asc 1700000000000)00"
expect_bytes "note text" "$h" 33 15 "$(asc 'Lamp, "dim" Ø')00"
expect_bytes "note show" "$h" 289 10 "$(asc 'Main Show')00"
expect_bytes "note user" "$h" 353 5 "$(asc tech)00"
expect_bytes "note flags" "$h" 385 8 "01$(printf '%014d' 0)"
zeros "$h" 32 1 && zeros "$h" 48 241 && zeros "$h" 299 54 && zeros "$h" 358 27 ||
    bad "note has stray bytes: $h"
fields='uid=1234-00000001\* fixture=300 stamp="1700000000000" text="Lamp, \\"dim\\" Ø" show="Main Show" user="tech" flags=0x01'
grep -q "^recv op=0x0031 len=393 from=127.0.0.1:8224 .* $fields hex" "$work/app.out" ||
    bad "app printed the note as: $(grep -m1 0x0031 "$work/app.out")"
grep -q "^recv op=0x8031 len=393 from=127.0.0.1:8225 magic=\"qzLink\" version=1 $fields$" \
    "$work/note.out" || bad "ack printed as: $(cat "$work/note.out")"
grep -q '^recv op=0x8031 len=393 .* uid=0000-00000000 fixture=12 stamp="1[0-9]\{12\}" text="x" show="" user="" flags=0x00$' \
    "$work/note2.out" || bad "N/A note acked as: $(cat "$work/note2.out")"
[ "$(grep -c '^recv op=0x0031' "$work/app.out")" -eq 2 ] || bad "app did not print both notes"

# 4. The application announcing itself, silent: announcements to 8224 at its interval, a note
#    draws no acknowledgement.
bg quiet app --for 1.2 --no-ack --announce-to 127.0.0.1 --every 300 --expect 1
"$peer" note --to 127.0.0.1 --port 8225 --uid 1234-00000001 --fixture 1 --text y --timeout 0.5 \
    >"$work/noack.out" 2>&1 && bad "a note to a silent application was acknowledged"
grep -q '^recv op=0x0030 len=10 from=127.0.0.1:8225 ' "$work/noack.out" ||
    bad "no announcement seen on 8224: $(cat "$work/noack.out")"
joined || bad "silent app ended with $?"
n=$(grep -c '^sent op=0x0030 len=10 to=127.0.0.1:8224' "$work/quiet.err")
# A busy machine sends fewer, never more.
[ "$n" -ge 2 ] && [ "$n" -le 5 ] || bad "$n announcements in 1.2 s at 300 ms, want 2 to 5"
grep -q '^sent op=0x8031' "$work/quiet.err" && bad "the silent application acknowledged"

# 5. Exit codes and time bounds: nobody answers, nobody may answer, bad command lines.
while read -r want args; do
    start=$(date +%s%N)
    # shellcheck disable=SC2086
    "$peer" $args >/dev/null 2>&1
    got=$?
    ms=$((($(date +%s%N) - start) / 1000000))
    [ "$got" -eq "$want" ] || bad "'$args' exited $got, want $want"
    # the timeouts are 0.4 s: past the freeze bound the tool ignored its own
    [ "$ms" -lt "$freeze_ms" ] || bad "'$args' took $ms ms"
done <<'EOF'
1 poll --to 127.0.0.1 --timeout 0.4
0 poll --to 127.0.0.1 --timeout 0.4 --expect 0
1 app --for 0.4
0 app --for 0.4 --expect 0
2 poll
2 uids --to 127.0.0.1 1234-0000001:12
2 uids --to 127.0.0.1 1234-00000001:65536
2 note --to 127.0.0.1 --uid 12340000001
2 note --to 127.0.0.1 --stamp 123456789012345
2 raw --to 127.0.0.1 --port 8224 --hex 0a1
2 raw --to 127.0.0.1 --hex 0a
2 fetch --to 127.0.0.1
EOF

[ "$fail" -eq 0 ] && echo "PASS: qzLink peer self-test"
exit "$fail"
