#!/usr/bin/env bash
# Listeners under load keep the window answering and every client its answers. Host A
# (198.18.0.1) runs Tessrav4 with an empty show; the window is asked five times a second
# whether it still answers (window_ping.py) all the while.
#  1. Host C floods the file exchange (TCP 3009) with connections for 20 s; then the web
#     remote (8080) the same. The slowest answer of the window in each is reported; the test
#     fails only on a freeze (no answer within 5 s).
#  2. Host B sends sACN for 4,000 universes (one frame a second each), which the show takes
#     in; meanwhile 50 web remote clients on host C, each from an address of its own, read the
#     universe and fixture lists one request at a time for 60 s: not one list request is
#     refused with 503, and each client is answered.
#   listener_flood_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: listener_flood_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tlfl Tessrav4 tessra-dmx-sender -- python3
freeze_ms=5000
clients=50
seconds=${TESSRA_LIST_SECONDS:-60}
cleanup() { touch "$work/ping.stop"; lab_down sender tessra; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() { echo "FAIL: $*"; tail -n 30 "$work/tessra.log"; exit 1; }
fail=0

lab_up 3
lab_display
show=$home/flood.tsl
mkdir -p "$home/.config/VEK lighting"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0"/>\n' >"$show"
printf 'LastShow=%s\n' "$show" >"$home/.config/VEK lighting/Tessrav4.conf"
lab_tessra LC_ALL=C.UTF-8 LANG=C.UTF-8
lab_open_last_show "$show" flood 25
for _ in $(seq 1 50); do onC bash -c 'exec 3<>/dev/tcp/198.18.0.1/8080' 2>/dev/null && break; sleep 0.2; done
X python3 "$here/window_ping.py" "$main" "$work/ping.txt" "$work/ping.stop" &
sleep 1
# slowest FROM TO: the window's slowest answer between two wall-clock times.
slowest() {
    awk -v a="$1" -v b="$2" '$1 >= a && $1 <= b && $2 > m { m = $2 } END { print m + 0 }' "$work/ping.txt"
}
for port in 3009 8080; do
    t0=$(date +%s.%N)
    out=$(onC python3 "$here/listener_flood_lab.py" connect 198.18.0.1 $port 20)
    t1=$(date +%s.%N)
    worst=$(slowest "$t0" "$t1")
    echo "flood on $port: $out in 20 s; the window's slowest answer $worst ms"
    [ "$worst" -lt $freeze_ms ] || { echo "FAIL: the window froze during the flood on $port"; fail=1; }
    kill -0 "$(cat "$work/tessra.pid")" 2>/dev/null || die "Tessrav4 ended during the flood on $port"
done
refusals=$(grep -c "^Log: FileUploader connection refused: too many connections from 198.18.0.3" "$work/tessra.log")
echo "exchange refusals logged: $refusals"
[ "$refusals" -le 1 ] || { echo "FAIL: $refusals refusal lines within a minute"; fail=1; }

# 2. The sACN load, then the clients.
onB sh -c 'echo $$ >"$1"; shift; exec "$@"' sender "$work/sender.pid" "$bin/tessra-dmx-sender" sacn \
    198.18.0.1 --universe 1 --universes 4000 --fps 1 --frames 0 >"$work/sender.log" 2>&1 &
sleep 8
for k in $(seq 0 $((clients - 1))); do onC ip addr add 198.18.0.$((100 + k))/24 dev eth0 || die "address"; done
t0=$(date +%s.%N)
onC python3 "$here/listener_flood_lab.py" lists 198.18.0.1 8080 "$seconds" 198.18.0.100 $clients \
    >"$work/clients.txt" 2>&1 || die "the clients did not run: $(tail -3 "$work/clients.txt")"
t1=$(date +%s.%N)
universes=$(onA curl -s --max-time 10 "http://127.0.0.1:8080/filteredlist.xml?filter=GenericDescription%3D%3DUniverse" |
    grep -o '<object ' | wc -l)
echo "universes in the show: $universes; the window's slowest answer under the load $(slowest "$t0" "$t1") ms"
awk '{ asked += $4; r += $6; f += $8; if ($10 > s) s = $10 } END {
    printf "%d clients, %d list requests, %d refused (503), %d failed, slowest %d ms\n", NR, asked, r, f, s }' \
    "$work/clients.txt"
[ "$(wc -l <"$work/clients.txt")" -eq $clients ] || { echo "FAIL: not every client reported"; fail=1; }
awk '$6 != 0 { print "FAIL: " $0; bad = 1 } $4 == 0 { print "FAIL: not answered: " $0; bad = 1 }
    END { exit bad }' "$work/clients.txt" || fail=1
[ "$universes" -gt 1000 ] || { echo "FAIL: the sACN load did not reach the show ($universes universes)"; fail=1; }
stop "$work/sender.pid" >/dev/null
touch "$work/ping.stop"
cp "$work/ping.txt" "$art/listener-flood-ping.txt"
cp "$work/clients.txt" "$art/listener-flood-clients.txt"
X xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$art/listener-flood-after.png" 2>/dev/null
kill -0 "$(cat "$work/tessra.pid")" 2>/dev/null || die "Tessrav4 ended"
[ $fail -eq 0 ] && echo "PASS"
exit $fail
