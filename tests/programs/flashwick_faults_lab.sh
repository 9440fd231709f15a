#!/usr/bin/env bash
# Flashwick under the faults of a transfer. Host A (198.18.0.1) runs Flashwick under Xvfb;
# three simulated devices of platform 7 answer on other hosts: "Silent" (B) stops answering
# from block 3 on, "Lost" (C) drops block 5 and so comes back without firmware, "Slow" (D)
# takes 15 s to erase. Each is updated on its own with a 64 KB image. Silent's run ends with
# "unable to write to the device" and Lost's with the no-firmware failure, each device still
# selected and its firmware cell unchanged; Slow's completes with the image's exact bytes.
#   flashwick_faults_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: flashwick_faults_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
. "$(dirname "$0")/flashwick_lab.sh"
lab_init tfwf Flashwick tessra-nodesim -- python3 cmp
cleanup() { lab_down simb simc simd flashwick; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Flashwick:"; tail -n 30 "$work/fw.log"
    echo "--- devices:"; tail -n 12 "$work/b.state" "$work/c.state" "$work/d.state"
    picture "${main:-root}" flashwick-faults-failed.png
    exit 1
}
until_log() { # TEXT SECONDS
    for _ in $(seq 1 $(($2 * 5))); do grep -qF "$1" "$work/fw.log" && return 0; sleep 0.2; done
    return 1
}
update_row() { # ROW
    xdo mousemove --window "$main" 200 "$(row_y "$1")" click 1
    sleep 0.5
    xdo mousemove --window "$main" "${FW_UPDATE_X:-285}" "${FW_TOOL_Y:-22}" click 1
    local dialog
    dialog=$(window "^Select new Firmware$" 10) || die "Update asked for no image"
    xdo windowfocus --sync "$dialog" sleep 0.3 key ctrl+l sleep 0.3 type "$work/image.dfu"
    xdo key Return
}
failure() { # TEXT SECONDS PICTURE: the run's failure box, pictured and closed
    until_log "Run stopped: $1" "$2" || die "no \"$1\""
    local box
    box=$(window "^Message$" 10) || die "no box for \"$1\""
    sleep 0.3
    picture "$box" "$3"
    xdo windowfocus --sync "$box" sleep 0.2 key Return
    sleep 0.5
}

lab_up 4
lab_display

python3 - "$work/image.dfu" <<'PY'
import sys
data = bytearray((i * 37 + 11) & 0xFF for i in range(64 * 1024))
data[0:2] = b"\x55\xaa"
data[30:32] = b"\x00\x07"
open(sys.argv[1], "wb").write(data)
PY

# Sorted by name, plain texts from Z to A: Slow, Silent, Lost.
updater_sim B Silent 198.18.0.2 21 --firmware V1.0 --updated-firmware V7.7 --silent-from-block 3
updater_sim C Lost 198.18.0.3 22 --firmware V1.0 --updated-firmware V7.7 --lost-block 5
updater_sim D Slow 198.18.0.4 23 --firmware V1.0 --updated-firmware V7.7 --erase-delay 15000
sleep 1

flashwick_start
until_status "Devices Found: 3" 10 || die "the scan at start-up did not list the three devices"
sleep 1.5
picture "$main" flashwick-faults-devices.png

# Silent: block 3 is never answered.
update_row 2
failure "unable to write to the device" 40 flashwick-fault-silent.png
[ "$(sim_value b firmware)" = V1.0 ] || die "Silent's firmware changed"
until_last_status "Click on update" 3 || die "Silent was not left selected: $(last_status)"

# Lost: every block answered, one missing; the device comes back without firmware.
update_row 3
failure "The device reports no firmware after the update" 90 flashwick-fault-lost.png
[ "$(sim_value c state)" = broken ] || die "Lost is $(sim_value c state), not broken"
until_last_status "Click on update" 3 || die "Lost was not left selected: $(last_status)"
picture "$main" flashwick-faults-after.png

# Slow: the erase takes 15 s and the transfer still completes.
update_row 1
for _ in $(seq 1 300); do
    [ "$(sim_value d firmware)" = V7.7 ] && break
    grep -q "^Run stopped:" <(grep -v "unable to write\|no firmware after" "$work/fw.log") &&
        die "Slow's run stopped"
    sleep 0.2
done
[ "$(sim_value d firmware)" = V7.7 ] || die "Slow was not updated"
cmp "$work/image.dfu" "$work/d.image" || die "Slow does not hold the image's bytes"
until_last_status "Select one or more devices to update" 30 || die "Slow's run did not end idle: $(last_status)"
[ "$(grep -c '^Run stopped:' "$work/fw.log")" = 2 ] || die "runs stopped: $(grep -c '^Run stopped:' "$work/fw.log")"
echo "PASS"
