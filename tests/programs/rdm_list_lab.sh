#!/usr/bin/env bash
# The RDM tool and the RDM Device list in the running program. Host A (198.18.0.1) runs
# Tessrav4 under its own Xvfb; host B (198.18.0.2) a simulated eight-port node with three RDM
# responders behind its first port. While RDM is off nothing goes out and the Enable RDM tool's
# label is grey; switched on from the RDM menu (answering Yes to the offer of a device list),
# the devices are found and read, and the label turns orange while their requests go out. In
# the RDM Device list that the offer made, the context menu's "Full Discovery" sends full
# discovery (mode 3, code 0xB0) to the node's RDM ports (tshark). Switched off again, the label
# is grey again within four seconds. Pictures of the window are kept as artefacts.
#   rdm_list_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: rdm_list_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init trdml Tessrav4 tessra-nodesim -- tshark python3
cleanup() { lab_down tessra sim tshark; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; tail -n 30 "$work/tessra.log"
    echo "--- device:"; tail -n 10 "$work/sim.log"
    cp "$work/rdm.pcapng" "$art/rdm-list.pcapng" 2>/dev/null
    exit 1
}

lab_up 2
lab_display
pcap=$work/rdm.pcapng
onA sh -c 'echo $$ >"$1"; exec tshark -q -i eth0 -w "$2" -f "udp port 6517"' tshark \
    "$work/tshark.pid" "$pcap" >"$work/tshark.log" 2>&1 &
tshark_listening "$work/tshark.log"
lab_tessra
main=$(window "^Tessra v4 by VEK lighting$") || die "no main window"
lab_device ambry 31 "RDM Node" --rdm-ports 0 --rdm-responders 3
until_state name "RDM Node" 10 || die "the device did not start"
sleep 10 # found through its poll reply and read

# The RDM tool's label in the activity orange: pixels of that colour under the tool's button
# (the fourth of the tool bar's first row in the default layout at 1600x1000; the button
# itself turns orange while RDM is on, its label only while requests go out).
shot() {
    X xwd -id "$main" -silent 2>/dev/null | xwdtopnm >"$work/$1.ppm" 2>/dev/null
    count "$work/$1.ppm"
}
# count FILE...: for each picture, its orange-ish pixels under the label (one python for all:
# its start-up is slow on a busy machine).
count() {
    python3 - 1460 129 1600 160 "$@" <<'PY'
import sys
# Orange-ish pixels (red well above green and blue): grey text has all three alike, and the
# label's thin strokes blend with the black behind them.
def count(name, x0, y0, x1, y1):
    data = open(name, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    w, h = int(fields[1]), int(fields[2])
    step = 2 if int(fields[3]) > 255 else 1
    px = data[pos + 1:]
    n = 0
    for y in range(y0, min(y1, h)):
        for x in range(x0, min(x1, w)):
            i = (y * w + x) * 3 * step
            r, g, b = px[i], px[i + step], px[i + 2 * step]
            n += 1 if r > 90 and r > g + 30 and g > b + 20 else 0
    return n
box = [int(v) for v in sys.argv[1:5]]
for name in sys.argv[5:]:
    print(count(name, *box))
PY
}
keep() { pnmtopng "$work/$1.ppm" >"$art/rdm-list-$1.png" 2>/dev/null; }
idle=$(shot idle)
keep idle
echo "orange pixels while RDM is off: $idle"

rdm_menu() { xdo windowfocus --sync "$main" key --clearmodifiers alt+r sleep 0.8 key Return; }
# RDM off, asked again while a menu of the list may still hold the keyboard.
rdm_off() {
    for _ in 1 2 3; do
        xdo key --clearmodifiers Escape sleep 0.5
        rdm_menu
        until_state rdmMode0 0 5 && return 0
    done
    return 1
}
# Pictures every few tenths of a second from the switch on until three seconds after the port
# has RDM on: the devices are found and read within a second or two, and the label is orange
# from then for two to three seconds. A busy machine may take seconds to show the offer, so the
# pictures follow the program's pace, not a fixed count.
(for i in $(seq 1 80); do
    [ -e "$work/sampled" ] && break
    X xwd -id "$main" -silent 2>/dev/null | xwdtopnm >"$work/s$i.ppm" 2>/dev/null
    sleep 0.2
done) &
sampler=$!
rdm_menu
offer=$(window "^Hmmm..$" 10) || die "no offer of an RDM Device list"
xdo windowfocus --sync "$offer" sleep 0.3 key Return
until_state rdmMode0 1 10 || die "the RDM port did not get RDM on"
sleep 3
touch "$work/sampled"
wait "$sampler"
active=0
samples=()
for i in $(seq 1 80); do [ -s "$work/s$i.ppm" ] && samples+=("$work/s$i.ppm"); done
i=0
while read -r n; do
    if [ "$n" -gt "$active" ]; then active=$n; best=${samples[$i]}; fi
    i=$((i + 1))
done < <(count "${samples[@]}")
[ "$active" -gt 0 ] && pnmtopng "$best" >"$art/rdm-list-active.png" 2>/dev/null
echo "orange pixels while the devices are read: $active"

# The list the offer made is the current page of the workspace: its context menu's first
# entry that can be chosen is "Full Discovery" (the count line above it is greyed).
sleep 2
mark=$(date +%s.%N)
sleep 1
xdo mousemove 720 600 sleep 0.3 click 3
menu_up
xdo key --clearmodifiers Down sleep 0.3 key Return
sleep 3
picture "$main" rdm-list-after-discovery.png

rdm_off || die "the RDM port did not get RDM off"
sleep 5
after=$(shot after)
keep after
echo "orange pixels 5 s after RDM went off: $after"
stop "$work/tessra.pid" || exit 1
stop "$work/tshark.pid" >/dev/null
cp "$pcap" "$art/rdm-list.pcapng" 2>/dev/null

fail=0
[ "$idle" -le 5 ] || { echo "FAIL: the RDM tool shows activity while RDM is off"; fail=1; }
[ "$active" -gt $((idle + 10)) ] || { echo "FAIL: the RDM tool never showed activity"; fail=1; }
[ "$after" -le $((idle + 5)) ] || { echo "FAIL: the RDM tool still shows activity when idle"; fail=1; }
# Mode requests (0xB0) to the node after the Full Discovery click: port and mode.
start=$(tshark -r "$pcap" -c 1 -T fields -e frame.time_epoch 2>/dev/null)
modes=$(tshark -r "$pcap" -Y "ip.src == 198.18.0.1 && ip.dst == 198.18.0.2 && udp.length == 22" \
    -T fields -e frame.time_epoch -e data.data 2>/dev/null |
    awk -v t="$mark" '{ p = $2; gsub(":", "", p); if ($1 > t && substr(p, 15, 2) == "b0")
        printf "%d/%d ", substr(p, 17, 2) + 0, substr(p, 19, 2) + 0 }')
echo "mode requests after the click (port/mode): $modes (capture from $start)"
case " $modes" in
*" 0/3 "*) echo "ok: Full Discovery sent full discovery to the RDM port" ;;
*) echo "FAIL: no full discovery (mode 3) after Full Discovery"; fail=1 ;;
esac
[ $fail -eq 0 ] && echo "PASS"
exit $fail
