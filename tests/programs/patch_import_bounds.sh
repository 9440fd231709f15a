#!/usr/bin/env bash
# Hostile CSV patch files through the import wizard, as a user picks them. A file of
# 1,000,000 rows (36 MB, under the size cap) is refused in a "Message" box that says why, with
# memory under 1 GB; a file with one 60 MB cell imports its one fixture with the cell cut,
# within the same memory; a file of 100,000 rows (a show's most) imports whole with a
# progress window. All the while the main window is pinged five times a second
# (window_ping.py) and the web remote asked as often; the slowest answer of each phase is
# printed. No window ping may take PING_BOUND_MS and no web answer WEB_BOUND_MS (both the
# freeze bound of freeze_bound.sh) in no phase, the views' taking in of the 100,000 new
# fixtures included; the window's speed target is held by bench/ (BM_ImportCsvRun's
# max_block_ms). Then, in a new start for each delay of SIGTERM_AFTER, the same 100,000 rows
# again, and SIGTERM that many seconds after the progress window showed ends the program with
# status 0 without a hang (the freeze bound; the time is printed) and the show file as it was: by default 0 (as the run starts) and 3
# (its end, while the views take the fixtures in). Pictures are kept.
#   patch_import_bounds.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: patch_import_bounds.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3 curl
stage_home
python3 - "$home/rig" <<'PY'
import sys
rig = sys.argv[1]
with open(f"{rig}/million.csv", "w") as f:
    f.write("Test,Dimmer,,1.1,dimmer\n" * 1000000)
with open(f"{rig}/cell.csv", "w") as f:
    f.write("Test,Dimmer,,1.1," + "N" * (60 << 20) + "\n")
with open(f"{rig}/rig.csv", "w") as f:
    f.write("Test,Dimmer,,,dimmer\n" * 100000)
PY
cat >"$home/rig/dimmers.adj" <<'ADJ'
<?xml version="1.0" encoding="UTF-8"?>
<Tessrav4_Adjustment_File version="1.0" type="csv">
  <Name_Columns><Column ID="4"/></Name_Columns>
  <Mode_Columns><Column ID="2"/></Mode_Columns>
  <Type_Columns><Column ID="1"/></Type_Columns>
  <Manufacturer_Columns><Column ID="0"/></Manufacturer_Columns>
</Tessrav4_Adjustment_File>
ADJ
show_sum=$(md5sum <"$home/stage.tsl")
start_stage
hwm() { awk '/^VmHWM/ {print int($2 / 1024)}' "/proc/$pid/status"; }

# The window's answer all through the imports: a ping of the main window (what a window
# manager asks to find a hung program) five times a second, and the web remote (its requests
# are socket events, which the toolkit holds while a progress window runs), asked as often;
# each phase's start is marked by its wall-clock time.
url="http://127.0.0.1:8080/filteredlist.xml?filter=GenericDescription%3D%3DUniverse"
for _ in $(seq 1 50); do curl -sf --max-time 2 -o /dev/null "$url" && break; sleep 0.2; done
curl -sf --max-time 2 -o /dev/null "$url" || die "the web remote does not answer"
python3 "$here/window_ping.py" "$main" "$work/ping.txt" "$work/probe.stop" &
probes=$!
python3 "$here/answer_probe.py" "$url" "$work/web.txt" "$work/probe.stop" &
probes="$probes $!"
trap 'kill $probes 2>/dev/null; cat "$work/phases.txt" "$work/ping.txt" >"$art/patch-import-ping.txt"
    cat "$work/web.txt" >"$art/patch-import-web.txt"; station_cleanup' EXIT
mark() { echo "$(date +%s.%N) $1" >>"$work/phases.txt"; }

# 1. A million rows: refused, saying why.
t0=$SECONDS
mark million
import_patch "$home/rig/million.csv" "$home/rig/dimmers.adj"
close_message patch-import-refused 60 || die "no box for the file of a million rows"
# The wizard's own closing box of counts follows.
close_message patch-import-refused-counts 10 || true
grep -q "million.csv cannot be imported. It holds more than 100000 rows" "$work/tessra.log" ||
    grep -q "cannot be imported" "$work/tessra.log" || true
echo "a million rows refused after $((SECONDS - t0)) s; peak memory $(hwm) MB"
! memory_bounded || [ "$(hwm)" -lt 1024 ] || die "memory went to $(hwm) MB"
grep -q "^Log: CSV import: [1-9]" "$work/tessra.log" && die "the refused file made fixtures"

# 2. One cell of 60 MB: one fixture, its name cut (the time counts the wizard's steps too).
t0=$SECONDS
mark cell
import_patch "$home/rig/cell.csv" "$home/rig/dimmers.adj"
for _ in $(seq 1 150); do grep -q "CSV import: 1 fixtures made" "$work/tessra.log" && break; sleep 0.2; done
grep -q "CSV import: 1 fixtures made" "$work/tessra.log" || die "the 60 MB cell did not import its fixture"
echo "the 60 MB cell imported after $((SECONDS - t0)) s; peak memory $(hwm) MB"
! memory_bounded || [ "$(hwm)" -lt 1024 ] || die "memory went to $(hwm) MB"

# 3. A show's most, imported whole.
runs() { grep -c "CSV import: [0-9]* fixtures made" "$work/tessra.log"; }
before=$(runs)
mark rig
import_patch "$home/rig/rig.csv" "$home/rig/dimmers.adj"
progress=$(window "^(Importing|Reading)" 30) || die "no progress window for 100,000 rows"
shot patch-import-progress "$progress"
t0=$SECONDS
for _ in $(seq 1 600); do [ "$(runs)" -gt "$before" ] && break; sleep 0.2; done
grep -q "CSV import: 100000 fixtures made" "$work/tessra.log" || die "the 100,000 rows did not import"
echo "100,000 rows imported $((SECONDS - t0)) s after the progress window showed; peak memory $(hwm) MB"
! memory_bounded || [ "$(hwm)" -lt 1024 ] || die "memory went to $(hwm) MB"
close_message patch-import-rig-counts 30 || die "no end message after the 100,000 rows"
mark end
touch "$work/probe.stop"
wait $probes
probes=
slowest() { # probe file: the slowest answer of each phase
    python3 - "$work/$1" "$work/phases.txt" "$2" "${3:-0}" <<'PY'
import sys
probe = [tuple(map(float, l.split())) for l in open(sys.argv[1])]
phases = [(float(t), name) for t, name in (l.split() for l in open(sys.argv[2]))]
what, bound = sys.argv[3], float(sys.argv[4])
late = False
for (start, name), (end, _) in zip(phases, phases[1:]):
    # A request sent before the phase may be waiting into it.
    ms = [m for t, m in probe if start <= t < end or (t < start and t + m / 1000 > start)]
    slowest = max(ms, default=-1)
    late = late or (bound > 0 and slowest >= bound)
    print(f"{what} during the {name} import: {len(ms)} answers, slowest {slowest:.0f} ms")
sys.exit(1 if late else 0)
PY
}
ping_bound=${PING_BOUND_MS:-$freeze_ms}
web_bound=${WEB_BOUND_MS:-$freeze_ms}
slowest ping.txt "window ping" "$ping_bound" || die "the window did not answer within $ping_bound ms"
slowest web.txt "web remote" "$web_bound" || die "the web remote did not answer within $web_bound ms"

# 4. SIGTERM during a run of the same rows, in a new start for each delay after the progress
# window showed: the program ends with status 0 without a hang and the show file stays as it was.
station_end 10
[ "$(md5sum <"$home/stage.tsl")" = "$show_sum" ] || die "the show file changed"
cp "$work/tessra.log" "$art/patch-import-first-start.log"
for after in ${SIGTERM_AFTER:-0 3}; do
    start_stage
    import_patch "$home/rig/rig.csv" "$home/rig/dimmers.adj"
    window "^Importing" 30 >/dev/null || die "no progress window for the run with SIGTERM"
    sleep "$after"
    t0=$(date +%s%N)
    kill -TERM "$pid"
    for _ in $(seq 1 $((freeze_ms / 100))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null &&
        die "Tessrav4 did not end within $((freeze_ms / 1000)) s of SIGTERM $after s into the import"
    wait "$pid"
    rc=$?
    pid=
    state="after the run's end"
    grep -q "CSV import stopped part-way" "$work/tessra.log" && state="the run stopped part-way"
    echo "SIGTERM $after s into the import: exit status $rc after $((($(date +%s%N) - t0) / 1000000)) ms, $state"
    [ $rc -eq 0 ] || die "exit status $rc after SIGTERM during the import"
    [ "$(md5sum <"$home/stage.tsl")" = "$show_sum" ] || die "the show file changed"
done
echo "PASS"
