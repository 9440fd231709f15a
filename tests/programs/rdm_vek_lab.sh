#!/usr/bin/env bash
# RDM through the maker's node, in the running program. Host A (198.18.0.1) runs Tessrav4
# under its own Xvfb; host B (198.18.0.2) runs a simulated eight-port node (tessra-nodesim)
# with three RDM responders behind its first and third ports. Once the node is read, the
# user switches RDM on from the RDM menu: tshark sees mode 1 (0xB0) go to the ports one
# after the other, then the discovery requests (0xB1) and the devices' own requests (0xB2),
# each to the port its responder sits behind; the node's responders answer them. Switched
# off again, every port gets mode 0 in turn. Host C (198.18.0.3) runs a three-port node whose
# first two ports are inputs: it gets one discovery request every 5 s, always for its third
# port (index 2). A picture of the window is kept as an artefact.
#   rdm_vek_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: rdm_vek_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init trdmv Tessrav4 tessra-nodesim -- tshark
cleanup() { lab_down tessra sim sim3 tshark; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; tail -n 30 "$work/tessra.log"
    echo "--- device:"; grep rdm "$work/state.txt" 2>/dev/null; tail -n 10 "$work/sim.log"
    cp "$work/rdm.pcapng" "$art/rdm-vek.pcapng" 2>/dev/null
    exit 1
}

lab_up 3
lab_display
pcap=$work/rdm.pcapng
onA sh -c 'echo $$ >"$1"; exec tshark -q -i eth0 -w "$2" -f "udp port 6517"' tshark \
    "$work/tshark.pid" "$pcap" >"$work/tshark.log" 2>&1 &
tshark_listening "$work/tshark.log"
lab_tessra
main=$(window "^Tessra v4 by VEK lighting$") || die "no main window"
lab_device ambry 31 "RDM Node" --rdm-ports 0,2 --rdm-responders 3
onC sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/sim3.pid" "$bin/tessra-nodesim" \
    --model tolva --id 32 --name "Third Port" --address 198.18.0.3 --state "$work/state3.txt" \
    --input-ports 0,1 --rdm-ports 2 >>"$work/sim3.log" 2>&1 &
until_state name "RDM Node" 10 || die "the device did not start"
sleep 10 # found through its poll reply and read

rdm_menu() { xdo windowfocus --sync "$main" key --clearmodifiers alt+r sleep 0.8 key Return; }
rdm_menu
window "\\[RDM Enabled\\]" 10 >/dev/null || die "the title does not say that RDM is on"
for p in 0 1 2 3 4 5 6 7; do until_state "rdmMode$p" 1 10 || die "port $p did not get RDM on"; done
# The found devices read themselves: every responder gets GETs through its port.
for r in 0.1 0.2 0.3 2.1 2.2 2.3; do
    for _ in $(seq 1 150); do
        case "$(state "rdm$r")" in 0,*|'') sleep 0.2 ;; *) break ;; esac
    done
    case "$(state "rdm$r")" in 0,*|'') die "responder $r was never asked" ;; esac
done
sleep 6 # one more discovery cycle
picture "$main" rdm-vek.png
rdm_menu
for p in 0 1 2 3 4 5 6 7; do until_state "rdmMode$p" 0 10 || die "port $p did not get RDM off"; done
sleep 1
stop "$work/tessra.pid" || exit 1
stop "$work/tshark.pid" >/dev/null
cp "$pcap" "$art/rdm-vek.pcapng" 2>/dev/null

fail=0
# What the program sent to the node: code, port and the byte after it, in order.
payloads() {
    tshark -r "$pcap" -Y "ip.src == 198.18.0.1 && ip.dst == 198.18.0.2 && udp.dstport == 6517" \
        -T fields -e udp.length -e data.data 2>/dev/null
}
payloads | awk '{ p = $2; gsub(":", "", p); if (substr(p, 1, 12) != "003693160001") next;
    printf "%s %s %d %d", substr(p, 15, 2), substr(p, 17, 2) + 0, $1 - 8, substr(p, 19, 2) + 0;
    if (substr(p, 15, 2) == "b2") printf " %s", toupper(substr(p, 25, 12)); print "" }' \
    >"$work/sent.txt"
modes=$(awk '$1 == "b0" { printf "%s/%s ", $2, $4 }' "$work/sent.txt")
echo "mode requests (port/mode): $modes"
for m in 1 0; do
    walk=$(awk -v m=$m '$1 == "b0" && $4 == m && $3 == 14 { printf "%s ", $2 }' "$work/sent.txt")
    echo "$walk" | grep -q "0 1 2 3 4 5 6 7 " ||
        { echo "FAIL: mode $m did not walk the ports in turn ($walk)"; fail=1; }
done
discoveries=$(awk '$1 == "b1" && $3 == 1454 && $4 == 0 { n[$2]++ } END {
    for (p = 0; p < 8; p++) printf "%d ", n[p] }' "$work/sent.txt")
echo "discovery requests per port: $discoveries"
for n in $discoveries; do
    [ "$n" -ge 1 ] || { echo "FAIL: a port got no 1454-byte discovery request"; fail=1; break; }
done
awk '$1 == "b2" && $3 == 270 { print $2, $5 }' "$work/sent.txt" | sort -u >"$work/asked.txt"
printf '%s\n' "0 7FF01F000001" "0 7FF01F000002" "0 7FF01F000003" \
    "2 7FF01F020001" "2 7FF01F020002" "2 7FF01F020003" >"$work/responders.txt"
echo "RDM requests (port UID): $(tr '\n' ' ' <"$work/asked.txt")"
cmp -s "$work/responders.txt" "$work/asked.txt" ||
    { echo "FAIL: the RDM requests are not to the responders behind their ports"; fail=1; }
answers=$(tshark -r "$pcap" -Y "ip.src == 198.18.0.2 && udp.srcport == 6517 && udp.length == 278" \
    2>/dev/null | wc -l)
echo "RDM answers from the node: $answers"
[ "$answers" -ge 6 ] || { echo "FAIL: fewer answers than responders"; fail=1; }
# The node whose only RDM port is the third: its discovery requests, time and port.
tshark -r "$pcap" -Y "ip.src == 198.18.0.1 && ip.dst == 198.18.0.3 && udp.length == 1462" \
    -T fields -e frame.time_relative -e data.data 2>/dev/null |
    awk '{ p = $2; gsub(":", "", p); print $1, substr(p, 15, 2), substr(p, 17, 2) }' >"$work/third.txt"
echo "discovery requests to the third-port node (time code port): $(tr '\n' ' ' <"$work/third.txt")"
awk 'NR > 1 { d = $1 - t; if (d < 4.7 || d > 5.3) bad++ } { t = $1; if ($2 != "b1" || $3 != "02") bad++ }
    END { exit (NR >= 2 && bad == 0) ? 0 : 1 }' "$work/third.txt" ||
    { echo "FAIL: the third-port node did not get one request for index 2 every 5 s"; fail=1; }
[ $fail -eq 0 ] && echo "PASS"
exit $fail
