#!/usr/bin/env bash
# Flashwick on a host with two networks scans only the one it is told to. Host A has eth0 on
# 198.18.0.0/24, with "Alpha" (nodesim, host B) behind it, and eth1 on 198.19.0.0/24, with
# "Charlie" (host C, whose own eth0 is down) behind it. With two interfaces Flashwick asks
# which to use before it scans; choosing eth1 must find Charlie alone, and tshark on both of
# A's interfaces must see every scan (to 198.19.0.255 and to 255.255.255.255) leave by eth1. Pictures of the choice and the list.
#   flashwick_interface_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: flashwick_interface_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
. "$(dirname "$0")/flashwick_lab.sh"
lab_init tfwi Flashwick tessra-nodesim -- tshark python3
cleanup() { lab_down tshark simb simc flashwick; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Flashwick:"; tail -n 30 "$work/fw.log"
    picture "${main:-root}" flashwick-interface-failed.png
    exit 1
}

lab_up 3
ip link add eth1 netns "${pre}1" type veth peer name eth1 netns "${pre}3" || die "second network"
ip -n "${pre}1" addr add 198.19.0.1/24 brd 198.19.0.255 dev eth1
ip -n "${pre}3" addr add 198.19.0.3/24 brd 198.19.0.255 dev eth1
ip -n "${pre}1" link set eth1 up
ip -n "${pre}3" link set eth1 up
ip -n "${pre}3" link set eth0 down
lab_display

onA sh -c 'echo $$ >"$1"; exec tshark -q -i eth0 -i eth1 -w "$2" -f "udp port 6464"' tshark \
    "$work/tshark.pid" "$work/scan.pcapng" >"$work/tshark.log" 2>&1 &
updater_sim B Alpha 198.18.0.2 11
updater_sim C Charlie 198.19.0.3 13
tshark_listening "$work/tshark.log"
sleep 1

flashwick_start
choice=$(window "^Select Network Interface$" 10) || die "two interfaces, and no question which"
sleep 1
picture "$choice" flashwick-interface-choice.png
sleep 1
status_seen "Devices Found: [1-9]" && die "it scanned before the choice"
# The second entry is eth1; the choice is taken when the dialog is closed.
xdo windowfocus --sync "$choice" sleep 0.3 mousemove --window "$choice" "${FW_NIC_X:-100}" \
    "${FW_NIC2_Y:-60}" click 1 sleep 0.5
picture "$choice" flashwick-interface-chosen.png
close_window "$choice"
for _ in $(seq 1 50); do status_seen "Devices Found: 1" && break; sleep 0.2; done
status_seen "Devices Found: 1" || die "eth1's scan did not find Charlie"
sleep 3
picture "$main" flashwick-interface-list.png
status_seen "Devices Found: 2" && die "Alpha, on the other network, was found"
[ "$(sed -n 's/^identify=//p' "$work/c.state")" != "" ] || die "Charlie keeps no state"
stop "$work/tshark.pid" >/dev/null
X true
# Interface 0 of the capture is eth0, 1 is eth1.
scans=$(tshark -r "$work/scan.pcapng" -Y "ip.src == 198.18.0.1 || ip.src == 198.19.0.1" \
    -T fields -e frame.interface_id -e ip.dst 2>/dev/null | sort | uniq -c)
echo "scans (count, interface, destination):"
echo "$scans"
echo "$scans" | grep -qP "^ *\d+ 1\t198\.19\.0\.255$" || die "no scan to eth1's broadcast"
echo "$scans" | grep -qP "^ *\d+ 1\t255\.255\.255\.255$" || die "no limited broadcast on eth1"
echo "$scans" | grep -qP "^ *\d+ 0\t" && die "scans went out on eth0"
echo "PASS"
