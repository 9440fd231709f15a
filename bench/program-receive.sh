#!/usr/bin/env bash
# The whole program under a receive load, against a minimal receiver of our own.
#   sudo bench/program-receive.sh BINDIR [--protocol sacn|artnet] [--universes N] [--fps F]
#        [--seconds S] [--view] [--cores PROGRAM,SENDER,DISPLAY] [--profile FILE]
# A lab of two hosts: host 1 (198.18.0.1) receives, host 2 sends with tessra-paced-sender.
# First the reference (tessra-ref-receiver) takes the load alone on host 1, then Tessrav4
# with a generated show of N universes of that protocol (with --view, a universe view of the
# first universe open): idle with the show loaded, under the load, and idle again once the
# universes went offline. Losses are host 1's Udp RcvbufErrors (/proc/net/snmp); received
# counts are its Udp InDatagrams. CPU is the whole process (all threads, user and system).
# With --profile, perf samples the program's threads during the load into FILE (perf report
# -i FILE --sort tid,dso,sym); the sampling itself costs a little of the program's figure.
set -u
bin=${1:?usage: program-receive.sh BINDIR [options]}
shift
protocol=sacn universes=2000 fps=44 seconds=10 view=0 cores=3,4,5 profile=
while [ $# -gt 0 ]; do
    case $1 in
        --protocol) protocol=$2; shift 2 ;;
        --universes) universes=$2; shift 2 ;;
        --fps) fps=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --view) view=1; shift ;;
        --cores) cores=$2; shift 2 ;;
        --profile) profile=$2; shift 2 ;;
        *) echo "unknown option $1"; exit 2 ;;
    esac
done
IFS=, read -r cprog csend cdisp <<<"$cores"
[ "$(id -u)" -eq 0 ] || { echo "needs root for the lab"; exit 2; }
bin=$(cd "$bin" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
for t in Tessrav4 tessra-paced-sender tessra-ref-receiver; do
    [ -x "$bin/$t" ] || { echo "$bin/$t missing"; exit 2; }
done
pre=tbrx$$
work=$(mktemp -d)
cleanup() {
    for f in "$work"/*.pid; do
        [ -f "$f" ] && kill -KILL "$(cat "$f")" 2>/dev/null
    done
    wait 2>/dev/null
    TESSRA_LAB=$pre "$src/scripts/lab" down >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
TESSRA_LAB=$pre "$src/scripts/lab" up 2 >/dev/null || { echo "no lab"; exit 1; }
onA() { ip netns exec ${pre}1 "$@"; }
onB() { ip netns exec ${pre}2 "$@"; }

snmp() { # field of the Udp line of host 1
    onA awk -v f="$1" '/^Udp:/ { if (!h) { for (i = 1; i <= NF; i++) n[$i] = i; h = 1 }
        else print $(n[f]) }' /proc/net/snmp
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
thread_ticks() { # "tid ticks" for every thread of the process
    for t in /proc/"$1"/task/*; do
        awk -v t="${t##*/}" '{ sub(/^.*\) /, ""); print t, $12 + $13 }' "$t/stat" 2>/dev/null
    done
}
hz=$(getconf CLK_TCK)
if [ "$protocol" = sacn ]; then type=0 first=1 dest=0.0.0.0; else type=1 first=0 dest=198.18.0.1; fi
total=$(awk -v n="$universes" -v f="$fps" -v s="$seconds" 'BEGIN { printf "%d", n * f * s }')

send() { # runs the load once from host 2, pinned
    onB taskset -c "$csend" "$bin/tessra-paced-sender" "$protocol" "$dest" --universe "$first" \
        --universes "$universes" --fps "$fps" --seconds "$seconds" --interface 198.18.0.2
}
settle_errors() { sleep 0.5; } # the last datagrams reach the socket

# --- the reference alone
e0=$(snmp RcvbufErrors); d0=$(snmp InDatagrams)
onA taskset -c "$cprog" sh -c 'echo $$ >"$1"; exec "$2" "$3" --universe "$4" --universes "$5" --interface 198.18.0.1' \
    ref "$work/ref.pid" "$bin/tessra-ref-receiver" "$protocol" "$first" "$universes" \
    >"$work/ref.log" 2>&1 &
sleep 1
rs=$(send)
settle_errors
kill -TERM "$(cat "$work/ref.pid")"; wait %1 2>/dev/null; rm -f "$work/ref.pid"
e1=$(snmp RcvbufErrors); d1=$(snmp InDatagrams)
read -r _ ref_rx _ _ _ ref_cpu <"$work/ref.log"
ref_sent=$(awk '{ print $2 }' <<<"$rs")

# --- the program with a generated show
home=$work/home
mkdir -p "$home/.config/VEK lighting"
show=$home/receive-bench.tsl
python3 - "$show" "$universes" "$type" "$first" "$view" <<'PY'
import sys
path, n, kind, first, view = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), sys.argv[5] == "1"
out = ['<?xml version="1.0" encoding="UTF-8"?>', '<Tessra version="4.0">', '  <Universes>']
for i in range(n):
    out.append('    <Universe><Generic ID="%d" Name="U%d" Universe_Type="%s" Description="Universe"/>'
               '<Plan_view><Position x="%d.00" y="%d.00"/></Plan_view></Universe>'
               % (first + i, first + i, kind, 60 * (i % 50), 30 * (i // 50)))
out.append('  </Universes>')
for s in ("NetworkItems", "UsedFixtures", "Fixtures", "Groups", "Scenes", "DrawObjects", "Tools",
          "Layouts", "VLANs", "PSNTrackers"):
    out.append("  <%s/>" % s)
if view:
    out.append('  <CurrentLayout><Layout Name="Current"><TabbedPanel Name="View U%d" Filter="" '
               'Type="tsUniverseCanvas" Universe_ID="%d" Universe_Type="%s" Zoom="0.00" Options="0"/>'
               '</Layout></CurrentLayout>' % (first, first, kind))
out.append("</Tessra>")
open(path, "w").write("\n".join(out) + "\n")
PY
printf 'LastShow=%s\n' "$show" >"$home/.config/VEK lighting/Tessrav4.conf"
disp=$((200 + $$ % 500))
onA taskset -c "$cdisp" sh -c 'echo $$ >"$1"; exec Xvfb ":$2" -screen 0 1600x1000x24 -dpi 96 -noreset -nolisten tcp' \
    xvfb "$work/xvfb.pid" "$disp" >"$work/xvfb.log" 2>&1 &
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$disp" ] && break; sleep 0.1; done
onA env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    DISPLAY=":$disp" GDK_BACKEND=x11 NO_AT_BRIDGE=1 taskset -c "$cprog" \
    sh -c 'echo $$ >"$1"; exec "$2"' tessra "$work/tessra.pid" "$bin/Tessrav4" \
    >"$work/tessra.log" 2>&1 &
for _ in $(seq 1 100); do [ -s "$work/tessra.pid" ] && break; sleep 0.1; done
pid=$(cat "$work/tessra.pid")
# The last show is offered for 7 s, then loads and names itself in the title.
loaded=0
for _ in $(seq 1 120); do
    kill -0 "$pid" 2>/dev/null || { echo "Tessrav4 ended"; tail -20 "$work/tessra.log"; exit 1; }
    if DISPLAY=":$disp" xdotool search --name "receive-bench" >/dev/null 2>&1; then
        loaded=1; break
    fi
    sleep 0.5
done
[ $loaded -eq 1 ] || { echo "the show did not load"; tail -20 "$work/tessra.log"; exit 1; }
# The first seconds after the load still size the window and start the web remote.
sleep 15
measure_idle() { # seconds -> percent of one core
    local t0 t1
    t0=$(cpu_ticks "$pid"); sleep "$1"; t1=$(cpu_ticks "$pid")
    awk -v a="$t0" -v b="$t1" -v s="$1" -v hz="$hz" 'BEGIN { printf "%.2f", 100 * (b - a) / hz / s }'
}
idle_before=$(measure_idle 10)

e2=$(snmp RcvbufErrors); d2=$(snmp InDatagrams); c2=$(cpu_ticks "$pid")
thread_ticks "$pid" >"$work/threads0"
if [ -n "$profile" ]; then
    # The middle of the load: the first second and the last are left out.
    span=$(awk -v s="$seconds" 'BEGIN { print (s > 2 ? s - 2 : 1) }')
    (sleep 1; exec perf record -q -F 499 --call-graph dwarf,16384 -p "$pid" -o "$profile" -- sleep "$span") \
        >"$work/perf.log" 2>&1 &
fi
ps_=$(send)
settle_errors
e3=$(snmp RcvbufErrors); d3=$(snmp InDatagrams); c3=$(cpu_ticks "$pid")
thread_ticks "$pid" >"$work/threads1"
prog_sent=$(awk '{ print $2 }' <<<"$ps_")
# sACN senders expire after 5 s, Art-Net ones after 7 s; the status follows a second later.
sleep 10
idle_after=$(measure_idle 10)
kill -0 "$pid" 2>/dev/null || { echo "Tessrav4 ended under the load"; exit 1; }

awk -v proto="$protocol" -v n="$universes" -v fps="$fps" -v view="$view" -v hz="$hz" \
    -v rs="$ref_sent" -v rr="$ref_rx" -v rl="$((e1 - e0))" -v rc="$ref_cpu" \
    -v ps="$prog_sent" -v pr="$((d3 - d2))" -v pl="$((e3 - e2))" -v pc="$((c3 - c2))" \
    -v ib="$idle_before" -v ia="$idle_after" 'BEGIN {
    printf "load: %s, %d universes at %d Hz (%d frames/s)%s\n", proto, n, fps, n * fps, view ? ", universe view open" : ""
    rus = rc / rs * 1e6; pus = pc / hz / ps * 1e6
    printf "reference: sent %d received %d lost %d cpu %.3f s = %.2f us/frame\n", rs, rr, rl, rc, rus
    printf "Tessrav4:  sent %d received %d lost %d cpu %.2f s = %.2f us/frame\n", ps, pr, pl, pc / hz, pus
    printf "ratio to the reference: %.2f\n", pus / rus
    printf "idle with the show loaded: %s%% of a core; after the universes went offline: %s%%\n", ib, ia
}'
# The threads that took the load, busiest first (the main thread is the one whose id is the
# process's), in us per frame.
awk -v main="$pid" -v hz="$hz" -v ps="$prog_sent" 'NR == FNR { t0[$1] = $2; next }
    { d = $2 - t0[$1]; if (d > 0) printf "%.2f %s\n", d / hz / ps * 1e6, ($1 == main ? "main" : "thread " $1) }' \
    "$work/threads0" "$work/threads1" | sort -g -r | head -4 |
    awk '{ v = $1; $1 = ""; line = line (NR > 1 ? "," : "") $0 " " v } END { print "by thread (us/frame):" line }'
