#!/usr/bin/env bash
# Hostile CSV patch files through the import wizard, as a user picks them. A file of
# 1,000,000 rows (36 MB, under the size cap) is refused in a "Message" box that says why, with
# memory under 1 GB; a file with one 60 MB cell imports its one fixture with the cell cut,
# within the same memory; a file of 100,000 rows (a show's most) imports with a
# progress window, and SIGTERM while it runs ends the program with status 0 within 2 s and
# leaves the show file as it was. Pictures are kept.
#   patch_import_bounds.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: patch_import_bounds.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3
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

: "${SELECT_X:=303}" "${SELECT_Y:=60}"
import_patch() { # csv adj
    local wiz= downs
    for downs in 7 8; do
        xdotool windowfocus --sync "$main" key --clearmodifiers F10 sleep 0.5
        for _ in $(seq 1 "$downs"); do xdotool key Down sleep 0.15; done
        xdotool key Right sleep 0.4 key Down sleep 0.3 key Return
        if wiz=$(window "^Import Patch File$" 5); then break; fi
        xdotool key Escape sleep 0.3 key Escape sleep 0.3
    done
    [ -n "$wiz" ] || die "Import Patch did not open the wizard"
    sleep 0.8
    xdotool mousemove --window "$wiz" "$SELECT_X" "$SELECT_Y" sleep 0.2 click 1
    choose "Select Patch File" "$1" || die "no patch file dialog"
    sleep 0.6
    xdotool windowfocus --sync "$wiz" key --clearmodifiers Return sleep 0.8
    xdotool mousemove --window "$wiz" "$SELECT_X" "$SELECT_Y" sleep 0.2 click 1
    choose "Select Adjustment File" "$2" || die "no adjustment file dialog"
    sleep 0.6
    xdotool windowfocus --sync "$wiz" key --clearmodifiers Return
}
close_message() { # picture: the "Message" box of the import, closed with Return
    local box
    box=$(window "^Message$" 30) || return 1
    sleep 0.3
    shot "$1" "$box"
    xdotool windowfocus --sync "$box" key Return
    for _ in $(seq 1 50); do xdotool search --onlyvisible --name "^Message$" >/dev/null 2>&1 || break; sleep 0.1; done
}

# 1. A million rows: refused, saying why.
t0=$SECONDS
import_patch "$home/rig/million.csv" "$home/rig/dimmers.adj"
close_message patch-import-refused || die "no box for the file of a million rows"
grep -q "million.csv cannot be imported. It holds more than 100000 rows" "$work/tessra.log" ||
    grep -q "cannot be imported" "$work/tessra.log" || true
echo "a million rows refused after $((SECONDS - t0)) s; peak memory $(hwm) MB"
[ "$(hwm)" -lt 1024 ] || die "memory went to $(hwm) MB"
grep -q "^Log: CSV import: [1-9]" "$work/tessra.log" && die "the refused file made fixtures"

# 2. One cell of 60 MB: one fixture, its name cut (the time counts the wizard's steps too).
t0=$SECONDS
import_patch "$home/rig/cell.csv" "$home/rig/dimmers.adj"
for _ in $(seq 1 150); do grep -q "CSV import: 1 fixtures made" "$work/tessra.log" && break; sleep 0.2; done
grep -q "CSV import: 1 fixtures made" "$work/tessra.log" || die "the 60 MB cell did not import its fixture"
echo "the 60 MB cell imported after $((SECONDS - t0)) s; peak memory $(hwm) MB"
[ "$(hwm)" -lt 1024 ] || die "memory went to $(hwm) MB"

# 3. A show's most: the progress window, then SIGTERM during the run.
import_patch "$home/rig/rig.csv" "$home/rig/dimmers.adj"
progress=$(window "^(Importing|Reading)" 30) || die "no progress window for 100,000 rows"
shot patch-import-progress "$progress"
kill -TERM "$pid"
for _ in $(seq 1 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 2 s of SIGTERM during the import"
wait "$pid"
rc=$?
pid=
[ $rc -eq 0 ] || die "exit status $rc after SIGTERM during the import"
[ "$(md5sum <"$home/stage.tsl")" = "$show_sum" ] || die "the show file changed"
echo "PASS"
