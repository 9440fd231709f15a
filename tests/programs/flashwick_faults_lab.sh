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
status_seen() { grep -q "^Status: $1\$" "$work/fw.log"; }
until_status() { # TEXT SECONDS
    for _ in $(seq 1 $(($2 * 5))); do status_seen "$1" && return 0; sleep 0.2; done
    return 1
}
until_log() { # TEXT SECONDS
    for _ in $(seq 1 $(($2 * 5))); do grep -qF "$1" "$work/fw.log" && return 0; sleep 0.2; done
    return 1
}
last_status() { grep '^Status: ' "$work/fw.log" | grep -v '^Status: Devices Found:' | tail -n1; }
until_last_status() { # TEXT SECONDS
    for _ in $(seq 1 $(($2 * 5))); do [ "$(last_status)" = "Status: $1" ] && return 0; sleep 0.2; done
    return 1
}
sim_value() { sed -n "s/^$2=//p" "$work/$1.state" 2>/dev/null; }
# Sorted by name, plain texts from Z to A: Slow, Silent, Lost.
row_y() { echo $((${FW_ROW1_Y:-131} + ($1 - 1) * ${FW_ROW_H:-23})); }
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

sim() { # HOST NAME ADDRESS SERIAL OPTIONS...
    local host=$1 name=$2 address=$3 serial=$4
    shift 4
    "on$host" sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/sim${host,,}.pid" \
        "$bin/tessra-nodesim" --model updater --name "$name" --address "$address" --platform 7 \
        --serial "$serial" --firmware V1.0 --updated-firmware V7.7 \
        --state "$work/${host,,}.state" --image "$work/${host,,}.image" "$@" \
        >"$work/${host,,}.log" 2>&1 &
}
sim B Silent 198.18.0.2 21 --silent-from-block 3
sim C Lost 198.18.0.3 22 --lost-block 5
sim D Slow 198.18.0.4 23 --erase-delay 15000
sleep 1

mkdir -p "$home/.config"
(cd "$home" && exec ip netns exec "${pre}1" env -i PATH="$PATH" ${san_env[@]+"${san_env[@]}"} \
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local" DISPLAY=":$d" \
    GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory LC_ALL=C.UTF-8 \
    sh -c 'echo $$ >"$1"; exec "$2"' flashwick "$work/flashwick.pid" "$bin/Flashwick") \
    >"$work/fw.log" 2>&1 &

main=$(window "^Network Firmware Update \*INTERN\* 1\.5$") || die "no main window"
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
