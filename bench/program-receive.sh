#!/usr/bin/env bash
# The whole program under a receive load, against a minimal receiver of our own.
#   sudo bench/program-receive.sh BINDIR [--protocol sacn|artnet] [--universes N] [--fps F]
#        [--seconds S] [--pairs P] [--view] [--cores PROGRAM,SENDER,DISPLAY] [--profile FILE]
#        [--profile-hz HZ] [--threads]
# A lab of three hosts: host 1 (198.18.0.1) runs Tessrav4, host 3 (198.18.0.3) the reference
# (tessra-ref-receiver), host 2 sends with tessra-paced-sender. Tessrav4 starts with a
# generated show of N universes of that protocol (with --view, a universe view of the first
# universe open) and is measured idle; then P pairs of loads, each the reference first and
# then the program, so the machine's noise falls on both alike: while the reference takes its
# load the program is stopped (SIGSTOP), and the program takes its own once its universes went
# offline again. Both run on the same core (PROGRAM) and are measured the same way: the CPU
# time of every thread (/proc/PID/task/*/schedstat) from the first datagram to half a second
# after the last. Losses are the receiving host's Udp RcvbufErrors (/proc/net/snmp), received
# counts its Udp InDatagrams. Last, idle again once the universes went offline. Prints every
# pair and the medians over the pairs.
# With --profile, perf samples the program's threads during the last pair's load into FILE
# (perf report -i FILE --sort pid,dso,sym), 499 samples a second unless --profile-hz says
# otherwise; the sampling itself costs a little of that figure, more the more often it samples.
# With --threads, every pair also lists each of the program's threads that ran under the load:
# its CPU time, how many times it was run (about its wake-ups) and its real-time priority.
set -u
bin=${1:?usage: program-receive.sh BINDIR [options]}
shift
protocol=sacn universes=2000 fps=44 seconds=10 pairs=5 view=0 cores=3,4,5 profile= profile_hz=499 threads=0
while [ $# -gt 0 ]; do
    case $1 in
        --protocol) protocol=$2; shift 2 ;;
        --universes) universes=$2; shift 2 ;;
        --fps) fps=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --pairs) pairs=$2; shift 2 ;;
        --view) view=1; shift ;;
        --cores) cores=$2; shift 2 ;;
        --profile) profile=$2; shift 2 ;;
        --profile-hz) profile_hz=$2; shift 2 ;;
        --threads) threads=1; shift ;;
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
TESSRA_LAB=$pre "$src/scripts/lab" up 3 >/dev/null || { echo "no lab"; exit 1; }
onA() { ip netns exec ${pre}1 "$@"; }
onB() { ip netns exec ${pre}2 "$@"; }
onC() { ip netns exec ${pre}3 "$@"; }

snmp() { # field of the Udp line of host $2 (default 1)
    ip netns exec "${pre}${2:-1}" awk -v f="$1" '/^Udp:/ { if (!h) { for (i = 1; i <= NF; i++) n[$i] = i; h = 1 }
        else print $(n[f]) }' /proc/net/snmp
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
thread_ns() { # "tid nanoseconds runs" of CPU for every thread of the process
    for t in /proc/"$1"/task/*; do
        awk -v t="${t##*/}" '{ print t, $1, $3 }' "$t/schedstat" 2>/dev/null
    done
}
sum_ns() { awk '{ s += $2 } END { printf "%.0f", s }' "$1"; }
hz=$(getconf CLK_TCK)
if [ "$protocol" = sacn ]; then
    type=0 first=1 dest=0.0.0.0 refdest=0.0.0.0 expiry=7
else
    type=1 first=0 dest=198.18.0.1 refdest=198.18.0.3 expiry=9
fi
total=$(awk -v n="$universes" -v f="$fps" -v s="$seconds" 'BEGIN { printf "%d", n * f * s }')

send() { # runs the load once from host 2 to $1, pinned
    onB taskset -c "$csend" "$bin/tessra-paced-sender" "$protocol" "$1" --universe "$first" \
        --universes "$universes" --fps "$fps" --seconds "$seconds" --interface 198.18.0.2
}
settle_errors() { sleep 0.5; } # the last datagrams reach the socket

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
# A display whose server was killed leaves its lock and socket: that number is taken.
while [ -e "/tmp/.X$disp-lock" ] || [ -e "/tmp/.X11-unix/X$disp" ]; do disp=$((disp + 1)); done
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

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
: >"$work/pairs"
for pair in $(seq 1 "$pairs"); do
    # The reference, on host 3, with the program stopped.
    kill -STOP "$pid"
    onC taskset -c "$cprog" sh -c 'echo $$ >"$1"; exec "$2" "$3" --universe "$4" --universes "$5" --interface 198.18.0.3' \
        ref "$work/ref.pid" "$bin/tessra-ref-receiver" "$protocol" "$first" "$universes" \
        >"$work/ref.log" 2>&1 &
    sleep 1
    rpid=$(cat "$work/ref.pid")
    e0=$(snmp RcvbufErrors 3)
    thread_ns "$rpid" >"$work/r0"
    rs=$(send "$refdest")
    settle_errors
    thread_ns "$rpid" >"$work/r1"
    e1=$(snmp RcvbufErrors 3)
    kill -TERM "$rpid"; wait "$!" 2>/dev/null; rm -f "$work/ref.pid"
    read -r _ ref_rx _ _ _ _ <"$work/ref.log"
    kill -CONT "$pid"
    # What waited on the stopped program's sockets is drained; its universes go offline.
    sleep "$expiry"
    kill -0 "$pid" 2>/dev/null || { echo "Tessrav4 ended"; exit 1; }

    # The program, on host 1.
    e2=$(snmp RcvbufErrors); d2=$(snmp InDatagrams)
    thread_ns "$pid" >"$work/p0"
    if [ -n "$profile" ] && [ "$pair" -eq "$pairs" ]; then
        # The middle of the load: the first second and the last are left out.
        span=$(awk -v s="$seconds" 'BEGIN { print (s > 2 ? s - 2 : 1) }')
        (sleep 1; exec perf record -q -F "$profile_hz" --call-graph dwarf,16384 -p "$pid" -o "$profile" -- sleep "$span") \
            >"$work/perf.log" 2>&1 &
    fi
    ps_=$(send "$dest")
    settle_errors
    thread_ns "$pid" >"$work/p1"
    e3=$(snmp RcvbufErrors); d3=$(snmp InDatagrams)
    kill -0 "$pid" 2>/dev/null || { echo "Tessrav4 ended under the load"; exit 1; }
    # The main (interface) thread, the busiest other one (the receive thread) and the rest.
    awk -v main="$pid" 'NR == FNR { t0[$1] = $2; next }
        { d = $2 - t0[$1]; if ($1 == main) m = d; else if (d > o) o = d }
        END { printf "%.0f %.0f\n", m, o }' "$work/p0" "$work/p1" >"$work/split"
    read -r main_ns other_ns <"$work/split"
    awk -v rs="$(awk '{ print $2 }' <<<"$rs")" -v rr="$ref_rx" -v rl="$((e1 - e0))" \
        -v rc="$(( $(sum_ns "$work/r1") - $(sum_ns "$work/r0") ))" \
        -v ps="$(awk '{ print $2 }' <<<"$ps_")" -v pr="$((d3 - d2))" -v pl="$((e3 - e2))" \
        -v pc="$(( $(sum_ns "$work/p1") - $(sum_ns "$work/p0") ))" -v mn="$main_ns" -v on="$other_ns" \
        -v pair="$pair" 'BEGIN {
        rus = rc / rs / 1e3; pus = pc / ps / 1e3
        printf "pair %d: reference %.3f us/frame (sent %d received %d lost %d); Tessrav4 %.3f us/frame (receive %.3f, main %.3f, rest %.3f; sent %d received %d lost %d); ratio %.3f\n",
            pair, rus, rs, rr, rl, pus, on / ps / 1e3, mn / ps / 1e3, (pc - on - mn) / ps / 1e3, ps, pr, pl, pus / rus
        printf "%f %f %f %f %f %d %d %f\n", rus, pus, on / ps / 1e3, mn / ps / 1e3, pus / rus, rl, pl, (pc - on - mn) / ps / 1e3 >>"/dev/stderr"
    }' 2>>"$work/pairs"
    if [ "$threads" = 1 ]; then
        awk 'NR == FNR { t0[$1] = $2; r0[$1] = $3; next }
            $2 > t0[$1] { printf "%s %.1f %d\n", $1, ($2 - t0[$1]) / 1e6, $3 - r0[$1] }' \
            "$work/p0" "$work/p1" | sort -k2,2gr | while read -r tid ms runs; do
            prio=$(awk '{ print $40 }' "/proc/$pid/task/$tid/stat" 2>/dev/null)
            printf '  thread %s (rt priority %s): %s ms, run %s times\n' "$tid" "${prio:-?}" "$ms" "$runs"
        done
    fi
done
# sACN senders expire after 5 s, Art-Net ones after 7 s; the status follows a second later.
sleep 10
idle_after=$(measure_idle 10)
kill -0 "$pid" 2>/dev/null || { echo "Tessrav4 ended"; exit 1; }

col() { awk -v c="$1" '{ print $c }' "$work/pairs" | median; }
printf 'load: %s, %d universes at %d Hz (%d frames/s)%s, %d pairs\n' "$protocol" "$universes" "$fps" \
    "$((universes * fps))" "$([ "$view" = 1 ] && echo ", universe view open")" "$pairs"
printf 'medians: reference %.3f us/frame; Tessrav4 %.3f us/frame (receive %.3f, main %.3f, rest %.3f); ratio %.3f\n' \
    "$(col 1)" "$(col 2)" "$(col 3)" "$(col 4)" "$(col 8)" "$(col 5)"
awk '{ rl += $6; pl += $7 } END { printf "lost over the pairs: reference %d, Tessrav4 %d\n", rl, pl }' "$work/pairs"
printf 'idle with the show loaded: %s%% of a core; after the universes went offline: %s%%\n' \
    "$idle_before" "$idle_after"
