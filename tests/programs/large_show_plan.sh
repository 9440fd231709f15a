#!/usr/bin/env bash
# The plan view of the largest fixture show keeps the window answering: 100,000 one-channel
# fixtures whose file gives no positions (all on one spot of the plan), 20 to each of 5,000
# universes placed on a grid. The show is loaded as the last show; then the plan view is
# zoomed in and out with the wheel and clicked (each a whole repaint of the plan). The main
# window is pinged five times a second (window_ping.py) from the last-show offer on, through
# the load and the comparison after it; no answer may take the freeze bound (freeze_bound.sh).
# The slowest answers during the load and after it are printed (the speed targets are held by
# bench/: BM_ShowLoadServed, BM_PlanPaint) and the screen kept as large-show-plan.png.
# Tessrav4 runs on host A (198.18.0.1) of a lab under its own Xvfb.
#   large_show_plan.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: large_show_plan.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
. "$(dirname "$0")/freeze_bound.sh"
lab_init tlsp Tessrav4 -- python3
probe=
cleanup() { [ -n "$probe" ] && kill "$probe" 2>/dev/null; lab_down tessra; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() { echo "FAIL: $*"; tail -n 30 "$work/tessra.log"; exit 1; }

lab_up 1
lab_display
python3 "$here/large_show_file.py" "$work/fixtures.tsl" 5000 100000

mkdir -p "$home/.config/VEK lighting"
printf 'LastShow=%s\n' "$work/fixtures.tsl" >"$home/.config/VEK lighting/Tessrav4.conf"
lab_tessra
main=$(window "^Tessra v4 by VEK lighting") || die "no main window"
X python3 "$here/window_ping.py" "$main" "$work/ping.txt" "$work/probe.stop" &
probe=$!
t0=$(date +%s%N)
lab_open_last_show "$work/fixtures.tsl" fixtures 180
# The network input comes back once the load and its comparison are done.
for _ in $(seq 1800); do
    sed -n '/Opening File/,$p' "$work/tessra.log" | grep -q "Socket Block Off" && break
    sleep 0.1
done
loaded=$(date +%s.%N)
# From the offer's answer to the network's return: the read, the sections and the comparison.
echo "the show loaded after $((($(date +%s%N) - t0) / 1000000)) ms"
# The views fill in slices after the load, the plan view's first paint among them.
sleep 5
# The plan view fills the middle of the default layout: wheel zooms and a click there.
geometry=$(X xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: //p')
cx=$((${geometry%x*} / 2))
cy=$((${geometry#*x} / 2))
for button in 4 4 4 5 5 5 1; do
    xdo mousemove --window "$main" "$cx" "$cy" click "$button"
    sleep 1
done
sleep 2
picture "$main" large-show-plan.png
touch "$work/probe.stop"
wait "$probe"
probe=
pings=$(awk -v t="$loaded" '$1 >= t' "$work/ping.txt" | wc -l)
slowest=$(awk -v t="$loaded" '$1 >= t' "$work/ping.txt" | sort -n -k2 | tail -n1 | cut -d' ' -f2)
during=$(awk -v t="$loaded" '$1 < t' "$work/ping.txt" | wc -l)
slowest_during=$(awk -v t="$loaded" '$1 < t' "$work/ping.txt" | sort -n -k2 | tail -n1 | cut -d' ' -f2)
cp "$work/ping.txt" "$art/large-show-plan-ping.txt"
echo "window pings during the load: $during, slowest ${slowest_during:-none} ms"
echo "window pings after the load: $pings, slowest ${slowest:-none} ms"
[ "$pings" -gt 10 ] || die "too few pings answered or sent ($pings)"
[ "$during" -gt 0 ] || die "no ping sent during the load"
awk -v b="$freeze_ms" '$2 >= b {late = 1} END {exit late}' "$work/ping.txt" ||
    die "the window did not answer within $freeze_ms ms"
kill -0 "$(cat "$work/tessra.pid")" 2>/dev/null || die "Tessrav4 ended"
echo "PASS"
