#!/usr/bin/env bash
# A hostile peer cannot grow the station without bound nor freeze it. Host A (198.18.0.1) runs
# Tessrav4 with an empty show; host B (198.18.0.2) runs tessra-flood-sender: ArtDmx for 20,000
# universe numbers at one frame a second each for 10 s, then 5 s of random datagrams on the
# Art-Net, sACN and maker's ports. All the while and after it the web remote answers each
# request without a freeze (freeze_bound.sh), the process stays under the memory bound, the universes made from
# the network stop at the limit (4,096) and the limit's line is written once.
#   network_flood_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: network_flood_lab.sh BINDIR}
. "$(dirname "$0")/lab_host.sh"
lab_init tfld Tessrav4 tessra-flood-sender -- curl python3
rss_bound_mb=${TESSRA_FLOOD_RSS_MB:-900}
memory_bounded || rss_bound_mb=1000000
answer_ms=$freeze_ms
limit=4096
show=$home/flood.tsl
cleanup() { lab_down prober sender tessra; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() { echo "FAIL: $*"; tail -n 30 "$work/tessra.log"; exit 1; }
lab_up 2

lab_display

mkdir -p "$home/.config/VEK lighting" "$home/.local"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0"/>\n' >"$show"
printf 'LastShow=%s\n' "$show" >"$home/.config/VEK lighting/Tessrav4.conf"
lab_tessra LC_ALL=C.UTF-8 LANG=C.UTF-8
main=$(window "^Tessra v4 by VEK lighting") || die "no main window"
main=$(window "^Tessra v4 by VEK lighting - flood$" 25) || die "the empty show did not load"
pid=$(cat "$work/tessra.pid")
page=http://127.0.0.1:8080/index.htm
for _ in $(seq 1 50); do onA curl -sf --max-time 2 -o /dev/null "$page" && break; sleep 0.2; done
onA curl -sf --max-time 2 -o /dev/null "$page" || die "the web remote does not answer"
# The prober's request walks the show on the user-interface thread: the universe list (an
# empty one is answered "Not Found").
url="http://127.0.0.1:8080/filteredlist.xml?filter=GenericDescription%3D%3DUniverse"

# The prober asks the web remote five times a second and samples the memory, until stopped:
# one line per request, "milliseconds RSS-MB start" (no answer: 99999; start: the clock's
# seconds, to find a slow answer in a profile).
probe='
    url=$1; pid=$2; out=$3
    while :; do
        at=$(date +%s.%N)
        r=$(curl -s -o /dev/null --max-time 5 -w "%{http_code} %{time_total}" "$url")
        code=${r%% *}; t=${r##* }
        ms=$(awk -v t="$t" -v c="$code" "BEGIN { print (c == \"000\") ? 99999 : int(t * 1000) }")
        rss=$(awk "/^VmRSS:/ { print int(\$2 / 1024) }" "/proc/$pid/status")
        echo "$ms $rss $at" >>"$out"
        sleep 0.2
    done'
onA sh -c 'echo $$ >"$1"; shift; exec bash -c "$0" prober "$@"' "$probe" "$work/prober.pid" \
    "$url" "$pid" "$work/probe.txt" >"$work/prober.log" 2>&1 &
sleep 1
flood_start=$(date +%s.%N)
onB "$bin/tessra-flood-sender" sweep 198.18.0.1 --universes 20000 --seconds 10 \
    >"$work/sweep.log" 2>&1 || die "the sweep did not run: $(cat "$work/sweep.log")"
onB "$bin/tessra-flood-sender" random 198.18.0.1 --seconds 5 --rate 5000 --seed 7 \
    >"$work/random.log" 2>&1 || die "the random flood did not run: $(cat "$work/random.log")"
flood_end=$(date +%s.%N)
cat "$work/sweep.log" "$work/random.log"
# And afterwards: the station has settled.
sleep 4
stop "$work/prober.pid"
kill -0 "$pid" 2>/dev/null || die "Tessrav4 ended during the flood"
eval "$(X xdotool getwindowgeometry --shell "$main")"
X xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$art/network-flood-after.png" 2>/dev/null
cp "$work/probe.txt" "$art/network-flood-probe.txt"
head -5 "$work/prober.log"

fail=0
python3 - "$work/probe.txt" "$answer_ms" "$rss_bound_mb" "$flood_start" "$flood_end" <<'PY' || fail=1
import sys
rows = [l.split() for l in open(sys.argv[1]) if l.strip()]
answer, bound = float(sys.argv[2]), int(sys.argv[3])
flood_start, flood_end = float(sys.argv[4]), float(sys.argv[5])
slow = [r for r in rows if float(r[0]) >= answer]
peak = max(int(r[1]) for r in rows)
worst = max(float(r[0]) for r in rows)
print(f"{len(rows)} web remote requests, slowest {worst:.0f} ms, {len(slow)} over {answer:.0f} ms; "
      f"peak RSS {peak} MB (bound {bound} MB)")
# The prober asked all through the flood: its pace depends on how quickly this machine
# starts processes, so the gaps between its requests are bounded, not their number; a request
# may wait up to the freeze bound.
starts = [flood_start] + sorted(float(r[2]) for r in rows if flood_start <= float(r[2]) <= flood_end) + [flood_end]
gap = max(b - a for a, b in zip(starts, starts[1:]))
most_gap = answer / 1000 + 2.0
ok = len(starts) > 12 and gap <= most_gap and not slow and peak < bound
if len(starts) <= 12 or gap > most_gap:
    print(f"FAIL: the web remote was not asked all through the flood (longest gap {gap:.1f} s)")
if slow:
    print("FAIL: the web remote was slow:", slow[:5])
if peak >= bound:
    print("FAIL: the memory bound was passed")
sys.exit(0 if ok else 1)
PY
lines=$(grep -c "^Universe limit of $limit reached: universes heard on the network are no longer added to the show.$" "$work/tessra.log")
echo "limit lines: $lines"
[ "$lines" -eq 1 ] || { echo "FAIL: the limit's line was written $lines times"; fail=1; }
count=$(onA curl -sf --max-time 5 "http://127.0.0.1:8080/filteredlist.xml?filter=GenericDescription%3D%3DUniverse" |
    python3 -c 'import sys, xml.etree.ElementTree as ET; print(len(ET.parse(sys.stdin).getroot().findall("object")))') ||
    { echo "FAIL: no universe list"; fail=1; count=0; }
echo "universes in the show: $count"
[ "$count" -eq "$limit" ] || { echo "FAIL: $count universes, not $limit"; fail=1; }

# A clean end: the close asks "Save Changes?".
kill -TERM "$pid"
if ask=$(window "^Exit$" 10); then
    X xdotool windowfocus "$ask" mousemove --window "$ask" 20 20 sleep 0.3 key Return
fi
for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { echo "FAIL: Tessrav4 did not end within 15 s of the close"; fail=1; }
[ $fail -eq 0 ] && echo "PASS" || tail -n 20 "$work/tessra.log"
exit $fail
