#!/usr/bin/env bash
# sACN from hostile and churning sources. Host A (198.18.0.1) runs Tessrav4 with a show of
# sACN universe 7 "Stage" and tshark on the sACN port; hosts B and C (198.18.0.2, .3) send
# with sacn_sender_python.py. Priority 250 frames alone (seen on the wire by tshark) leave the
# universe offline and log nothing; priority 200 frames from B bring it online ("Detected"),
# and C's priority 201 source beside them is no second sender (no "double", no sender
# warning). Then
# 5,000 sources of their own CIDs, each on a universe of its own, join within 3 s and leave
# 1.4 s later:
# the log writes fewer than 10 lines in every second, and the lines it holds back are counted
# in its summary lines.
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
sleep 2
fail=0
check() {
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; fail=1; fi
}
# The universe's own lines (its first line may be a priority warning, its detection then
# coalesced into "Detected (and 1 more line within a second)").
detected() { grep -c '^[0-9.]* Detected' "$work/lines.txt"; }

# Priority 250 alone: dropped.
before=$(detected)
onB python3 "$send" 198.18.0.1 prio 7 250 255 2 1
sleep 1
s=$(status7)
check "priority 250 alone leaves universe 7 offline ($s)" [ "$s" = offline ]
check "priority 250 alone logs no detection" [ "$(detected)" -eq "$before" ]

# Priority 200 with a priority 201 source of another host beside it: one sender, online.
onC python3 "$send" 198.18.0.1 prio 7 201 255 3 2 >/dev/null &
onB python3 "$send" 198.18.0.1 prio 7 200 10 3 3
wait $!
s=$(status7)
check "priority 200 brings universe 7 online, the 201 source is no second sender ($s)" \
    [ "$s" = online ]
check "priority 200 logs its detection" [ "$(detected)" -eq $((before + 1)) ]
check "no sender warning" bash -c "! grep -q 'Senders' '$work/lines.txt'"
check "no warning of priority 201 or 250 (never taken)" \
    bash -c "! grep -qE 'Priority (201|250) ' '$work/lines.txt'"
stop "$work/tshark.pid" >/dev/null
onA tshark -r "$work/wire.pcap" --enable-heuristic acn -o acn.dmx_enable:TRUE -T fields -e acn.cid -e acn.dmx.priority -e acn.dmx.universe \
    2>/dev/null | sort | uniq -c >"$art/sacn-hostile-wire.txt"
cat "$art/sacn-hostile-wire.txt"
for p in 250 201 200; do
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
ok = worst < 10 and counted["Detected"] >= 4000 and counted["Lost"] >= 4000
if worst >= 10:
    print("FAIL: 10 or more lines in a second:", sorted(per_second.items()))
if counted["Detected"] < 4000 or counted["Lost"] < 4000:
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
