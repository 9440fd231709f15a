#!/usr/bin/env bash
# sACN from hostile and churning sources. Host A (198.18.0.1) runs Tessrav4 with a show of
# sACN universe 7 "Stage", its view open, and tshark on the sACN port; hosts B and C
# (198.18.0.2, .3) send with sacn_sender_python.py. The view's values are read off the screen
# (each channel's bar, universe_bars.py). Priority 250 frames alone (seen on the wire by tshark)
# leave the universe offline, every channel at 0, and log nothing; priority 200 frames at 60
# from B bring it online ("Detected") and every channel shows 60 while C's priority 201 and 255
# sources at 255 run beside them (no "double", no sender warning); B at 255 beside them at 0
# shows 255. Then 5,000 sources of their own CIDs, each on a universe of its own, join within
# 3 s and leave 1.4 s later: the log writes fewer than 10 lines in every second, and the lines
# it holds back are counted in its summary lines.
#   sacn_hostile_senders_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: sacn_hostile_senders_lab.sh BINDIR}
. "$(dirname "$0")/lab_host.sh"
lab_init tshos Tessrav4 -- python3 tshark curl
die() { echo "FAIL: $*"; tail -n 30 "$work/tessra.log"; exit 1; }
cleanup() { lab_down follower tshark sender tessra; }
trap cleanup EXIT
trap 'exit 1' INT TERM
send="$here/sacn_sender_python.py"
lab_up 3
lab_display

mkdir -p "$home/.config/VEK lighting"
cat >"$home/show.tsl" <<'TSL'
<?xml version="1.0" encoding="UTF-8"?>
<Tessra version="4.0"><Universes><Universe><Generic ID="7" Name="Stage" Universe_Type="0" Description="Universe"/></Universe></Universes></Tessra>
TSL
printf 'LastShow=%s\n' "$home/show.tsl" >"$home/.config/VEK lighting/Tessrav4.conf"
lab_tessra LC_ALL=C.UTF-8 LANG=C.UTF-8
lab_open_last_show "$home/show.tsl" show
pid=$(cat "$work/tessra.pid")
list="http://127.0.0.1:8080/filteredlist.xml?filter=GenericDescription%3D%3DUniverse"
for _ in $(seq 1 50); do onA curl -sf --max-time 2 -o /dev/null "$list" && break; sleep 0.2; done
status7() {
    onA curl -sf --max-time 5 "$list" | python3 -c 'import sys, xml.etree.ElementTree as ET
print(next((o.get("object_status") for o in ET.parse(sys.stdin).getroot().iter("object")
            if o.get("object_id") == "7"), "none"))'
}
# Every log line as it comes, with its arrival time.
python3 -u -c '
import sys, time
f = open(sys.argv[1], errors="replace")
out = open(sys.argv[2], "w", buffering=1)
while True:
    line = f.readline()
    if not line:
        time.sleep(0.02)
        continue
    if line.startswith("Log: "):
        out.write("%.3f %s" % (time.time(), line[5:]))
' "$work/tessra.log" "$work/lines.txt" &
echo $! >"$work/follower.pid"
onA sh -c 'echo $$ >"$1"; exec tshark -i eth0 -f "udp dst port 5568" -w "$2"' _ \
    "$work/tshark.pid" "$work/wire.pcap" >"$work/tshark.log" 2>&1 &
tshark_listening "$work/tshark.log"
fail=0
check() {
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; fail=1; fi
}
# The universe's own lines (its first line may be a priority warning, its detection then
# coalesced into "Detected (and 1 more line within a second)").
detected() { grep -c '^[0-9.]* Detected' "$work/lines.txt"; }

# The universe's values as its view shows them: View Universe from the symbol at the plan's
# centre (default layout at 1600x1000), then each channel's bar read off the screen.
xdo mousemove 720 490 sleep 0.3 mousemove 729 499 sleep 0.5 click 1 sleep 0.5 click 3
menu_up
xdo key --clearmodifiers Up Return
window "^Tessra v4 by VEK lighting - show" 5 >/dev/null
sleep 1.5
screen() { # name: the screen as a PNG among the artefacts and a PPM to read
    X xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null >"$work/$1.ppm"
    pnmtopng <"$work/$1.ppm" >"$art/sacn-hostile-$1.png" 2>/dev/null
}
bars="$here/universe_bars.py"

# Priority 250 alone: dropped.
before=$(detected)
onB python3 "$send" 198.18.0.1 prio 7 250 255 3 1 >/dev/null &
senders=$!
sleep 1.5
screen alone250
wait $senders
sleep 0.5
s=$(status7)
check "priority 250 alone leaves universe 7 offline ($s)" [ "$s" = offline ]
check "priority 250 alone logs no detection" [ "$(detected)" -eq "$before" ]

# Priority 200 at 60 with priority 201 and 255 sources at 255 of another host beside it: one
# sender, online, showing 60; then the same sender at 255 with the others at 0 shows 255
# (where the bars are found). Each picture is taken once the universe is online.
online_picture() { # name
    for _ in $(seq 1 20); do [ "$(status7)" = online ] && break; sleep 0.2; done
    sleep 0.5
    screen "$1"
}
onC python3 "$send" 198.18.0.1 prio 7 201 255 5 2 >/dev/null &
senders=$!
onC python3 "$send" 198.18.0.1 prio 7 255 255 5 4 >/dev/null &
senders="$senders $!"
onB python3 "$send" 198.18.0.1 prio 7 200 60 5 3 >/dev/null &
senders="$senders $!"
online_picture low200
wait $senders
onC python3 "$send" 198.18.0.1 prio 7 201 0 4 2 >/dev/null &
senders=$!
onC python3 "$send" 198.18.0.1 prio 7 255 0 4 4 >/dev/null &
senders="$senders $!"
onB python3 "$send" 198.18.0.1 prio 7 200 255 4 3 >/dev/null &
senders="$senders $!"
s=$(status7)
check "priority 200 brings universe 7 online, the 201 and 255 sources are no second sender ($s)" \
    [ "$s" = online ]
check "priority 200 logs its detection" [ "$(detected)" -eq $((before + 1)) ]
sleep 1
online_picture full200
wait $senders
check "the view shows bars at 255" python3 "$bars" locate "$work/full200.ppm" "$work/cells.json"
values() { python3 "$bars" read "$work/$1.ppm" "$work/cells.json" | sort -n | uniq -c | tr '\n' ' '; }
full=$(values full200)
low=$(values low200)
alone=$(values alone250)
echo "channel values on screen (count value): 200 at 255 beside 201/255 at 0: $full;" \
    "200 at 60 beside 201/255 at 255: $low; 250 at 255 alone: $alone"
cells=$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))))' "$work/cells.json")
check "at least 64 channels read off the view ($cells)" [ "$cells" -ge 64 ]
within() { # picture low high: every channel read shows a value from low to high
    python3 "$bars" read "$work/$1.ppm" "$work/cells.json" | awk -v lo="$2" -v hi="$3" \
        '$1 < lo || $1 > hi { bad = 1 } END { exit bad || NR == 0 }'
}
check "with priority 200 at 255, every channel shows 255" within full200 240 255
check "with priority 200 at 60, every channel shows 60, none the 201/255 sources' 255" \
    within low200 40 80
check "priority 250 alone changes no channel" within alone250 0 0
check "no sender warning" bash -c "! grep -q 'Senders' '$work/lines.txt'"
check "no warning of priority 201, 250 or 255 (never taken)" \
    bash -c "! grep -qE 'Priority (201|250|255) ' '$work/lines.txt'"
stop "$work/tshark.pid" >/dev/null
onA tshark -r "$work/wire.pcap" --enable-heuristic acn -o acn.dmx_enable:TRUE -T fields -e acn.cid -e acn.dmx.priority -e acn.dmx.universe \
    2>/dev/null | sort | uniq -c >"$art/sacn-hostile-wire.txt"
cat "$art/sacn-hostile-wire.txt"
for p in 255 250 201 200; do
    check "tshark saw priority $p frames for universe 7" \
        awk -v p=$p '$3 == p && $4 == 7 && $1 >= 10 { f = 1 } END { exit !f }' "$art/sacn-hostile-wire.txt"
done

# The churn: 5,000 sources join and leave; the universes made stop at the limit.
churn_start=$(date +%s.%N)
onB python3 "$send" 198.18.0.1 churn 5000 1000 3
sleep 9
churn_end=$(date +%s.%N)
kill -0 "$pid" 2>/dev/null || die "Tessrav4 ended during the churn"
picture "$main" sacn-hostile-after-churn.png
cp "$work/lines.txt" "$art/sacn-hostile-log.txt"
python3 - "$work/lines.txt" "$churn_start" "$churn_end" <<'PY' || fail=1
import collections, re, sys
start, end = float(sys.argv[2]), float(sys.argv[3])
rows = [l.rstrip("\n").split(" ", 1) for l in open(sys.argv[1])]
rows = [(float(t), m) for t, m in rows if start <= float(t) <= end]
per_second = collections.Counter(int(t) for t, _ in rows)
worst = max(per_second.values(), default=0)
times = [t for t, _ in rows]
sliding = max((sum(1 for u in times if t <= u < t + 1) for t in times), default=0)
counted = collections.Counter()
for _, m in rows:
    if m in ("Detected", "Lost"):
        counted[m] += 1
    for n, kind in re.findall(r'(\d+) "(\w+)" \(Universe\)', m):
        counted[kind] += int(n)
print(f"{len(rows)} log lines in {end - start:.1f} s, at most {worst} in a second "
      f"({sliding} in any 1 s window); counted: {dict(counted)}")
# A busy machine drops part of the 20,000 datagrams before the program reads them; what it
# did read must all be counted: every universe detected is lost again, and a real churn.
counts_ok = counted["Detected"] >= 200 and abs(counted["Detected"] - counted["Lost"]) <= 2
ok = worst < 10 and counts_ok
if worst >= 10:
    print("FAIL: 10 or more lines in a second:", sorted(per_second.items()))
if not counts_ok:
    print("FAIL: the joins and losses are not all counted")
sys.exit(0 if ok else 1)
PY

# A clean end: the close asks "Save Changes?" (the churn added universes).
kill -TERM "$pid"
if ask=$(window "^Exit$" 10); then
    X xdotool windowfocus "$ask" mousemove --window "$ask" 20 20 sleep 0.3 key Return
fi
for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { echo "FAIL: Tessrav4 did not end within 15 s of the close"; fail=1; }
[ $fail -eq 0 ] && echo "PASS" || tail -n 20 "$work/tessra.log"
exit $fail
