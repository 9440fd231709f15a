#!/usr/bin/env bash
# Tessrav4 runs under Xvfb in a private namespace whose only interface is one end of a veth
# pair (198.18.7.1/24); tshark captures what leaves it. Every broadcast address the program
# reaches must get ArtPolls (decoded by tshark's Art-Net dissector) and maker's polls once a
# second, fewer when a busy machine delays the main timer, never more.
#   artpoll_capture.sh BINDIR [SECONDS]
set -u
bin=${1:?usage: artpoll_capture.sh BINDIR [SECONDS]}
. "$(dirname "$0")/freeze_bound.sh"
# Long enough that a start slowed by a busy machine still leaves several polls to count.
seconds=${2:-20}
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root for the namespace"; exit 0; }
for t in tshark xvfb-run ip; do
    command -v $t >/dev/null || { echo "SKIP: $t missing"; exit 0; }
done
ns=tspoll$$
work=$(mktemp -d)
art=${TESSRA_ARTIFACT_DIR:-$bin/../artifacts}
mkdir -p "$art"
stop() { # pid file
    local pid
    pid=$(cat "$1" 2>/dev/null) || return 0
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
    echo "FAIL: pid $pid did not end within 10 s of SIGTERM"; kill -KILL "$pid" 2>/dev/null
    return 1
}
cleanup() {
    stop "$work/tessra.pid" >/dev/null
    stop "$work/tshark.pid" >/dev/null
    wait 2>/dev/null
    ip netns del "$ns" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
ip netns add "$ns"
nsx() { ip netns exec "$ns" "$@"; }
nsx ip link set lo up
nsx ip link add veth0 type veth peer name veth1
nsx ip addr add 198.18.7.1/24 brd 198.18.7.255 dev veth0
nsx ip link set veth0 up
nsx ip link set veth1 up
nsx ip route add 255.255.255.255/32 dev veth0

pcap=$work/poll.pcapng
nsx sh -c 'echo $$ >"$1"; exec tshark -q -i veth0 -w "$2" -f udp' tshark "$work/tshark.pid" \
    "$pcap" >"$work/tshark.log" 2>&1 &
# tshark needs a moment before the first packet is taken.
for _ in $(seq 1 300); do grep -q "Capturing on" "$work/tshark.log" && break; sleep 0.1; done

mkdir -p "$work/home"
nsx env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local" \
    xvfb-run -a -s "-screen 0 1600x1000x24 -dpi 96 -noreset -nolisten tcp" \
    sh -c 'echo $$ >"$1"; exec env GDK_BACKEND=x11 "$2"' tessra "$work/tessra.pid" \
    "$bin/Tessrav4" >"$work/tessra.log" 2>&1 &
sleep $((seconds + 3))
fail=0
stop "$work/tessra.pid" || fail=1
sleep 1
stop "$work/tshark.pid" >/dev/null
wait
cp "$pcap" "$art/artpoll-capture.pcapng" 2>/dev/null

# One line per poll: relative time and destination. The maker's poll is the 10-byte datagram
# to UDP 6517.
tshark -r "$pcap" -Y "artnet.header.opcode == 0x2000" -T fields -e frame.time_relative \
    -e ip.dst >"$work/artpoll.txt" 2>/dev/null
tshark -r "$pcap" -Y "udp.dstport == 6517 && udp.length == 18" -T fields \
    -e frame.time_relative -e ip.dst >"$work/makerpoll.txt" 2>/dev/null
malformed=$(tshark -r "$pcap" -Y "_ws.malformed && udp.port == 6454" 2>/dev/null | wc -l)
# The polls go out from the main timer's once-a-second work, which waits for the timer's first
# tick past the second and then starts the next second afresh: on a busy machine the ticks come
# late and the polls are fewer, never more. So the counts are checked against that: no more
# than one a second (a second of slack for a late send), no gap a frozen program would leave,
# and both polls to every address from the same ticks.
check_rate() { # kind file
    local kind=$1 file=$2 dests d
    echo "captured $(wc -l <"$file") ${kind}s"
    dests=$(awk '{print $2}' "$file" | sort -u)
    [ -n "$dests" ] || { echo "FAIL: no $kind captured"; cat "$work/tessra.log"; fail=1; return; }
    for d in 198.18.7.255 255.255.255.255; do
        echo "$dests" | grep -qx "$d" || { echo "FAIL: no $kind to $d"; fail=1; }
    done
    for d in $dests; do
        awk -v d="$d" -v kind="$kind" -v freeze="$((freeze_ms / 1000))" '$2 == d { t[n++] = $1 }
            END {
                if (n < 4) { printf "FAIL: %s to %s: only %d\n", kind, d, n; exit 1 }
                span = t[n-1] - t[0]; longest = 0
                for (i = 1; i < n; i++) { g = t[i] - t[i-1]; if (g > longest) longest = g }
                printf "%s to %s: %d over %.2f s, %.2f per second, longest gap %.2f s\n", kind, d, n, span, (n - 1) / span, longest
                if (n - 1 > span + 1) { printf "FAIL: more than one %s a second\n", kind; exit 1 }
                if (longest > freeze) { printf "FAIL: no %s for %.2f s\n", kind, longest; exit 1 }
            }' "$file" || fail=1
    done
}
check_rate ArtPoll "$work/artpoll.txt"
check_rate "maker's poll" "$work/makerpoll.txt"
for d in 198.18.7.255 255.255.255.255; do
    a=$(awk -v d="$d" '$2 == d' "$work/artpoll.txt" | wc -l)
    m=$(awk -v d="$d" '$2 == d' "$work/makerpoll.txt" | wc -l)
    [ $((a - m)) -le 1 ] && [ $((m - a)) -le 1 ] ||
        { echo "FAIL: to $d $a ArtPolls but $m maker's polls"; fail=1; }
done
[ "$malformed" -eq 0 ] || { echo "FAIL: $malformed malformed Art-Net packets"; fail=1; }
[ $fail -eq 0 ] && echo "PASS"
exit $fail
