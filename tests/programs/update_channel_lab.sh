#!/usr/bin/env bash
# Scan Network finds a device that answers only the firmware update protocol. Host A
# (198.18.0.1) runs Tessrav4; host B (198.18.0.2) runs update_channel_sim.py, which answers
# UDP 6464 and nothing else. The Edit menu's "Scan Network" must send scan requests (0x10)
# that reach host B, and the device's info reply must become a network item of the program
# named "Lab Node" at 198.18.0.2. A picture of the window is kept as an artefact.
#   update_channel_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: update_channel_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tupd Tessrav4 -- python3
cleanup() { lab_down sim tessra; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; tail -n 30 "$work/tessra.log"
    echo "--- device:"; tail -n 5 "$work/sim.log"
    exit 1
}

lab_up 2
lab_display

onB sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/sim.pid" python3 \
    "$here/update_channel_sim.py" "$work/sim.log" >"$work/sim.err" 2>&1 &

lab_tessra LC_ALL=C.UTF-8 LANG=C.UTF-8
main=$(window "^Tessra v4 by VEK lighting") || die "no main window"
sleep 3
[ ! -s "$work/sim.log" ] || die "the device was asked before Scan Network"

# Edit menu, from its end upwards: Redo, Undo, Scan Network.
X xdotool windowfocus --sync "$main" key --clearmodifiers alt+e sleep 0.8 key Up sleep 0.2 \
    key Up sleep 0.2 key Up sleep 0.2 key Return
found=
for _ in $(seq 1 50); do
    grep -q "Update channel: new device Lab Node (198.18.0.2)" "$work/tessra.log" && {
        found=1
        break
    }
    sleep 0.2
done
sleep 1
X xwd -id "$main" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$art/update-channel-scan.png" 2>/dev/null
[ -n "$found" ] || die "no network item from the device's info reply"
scans=$(grep -c " 1234567800100000$" "$work/sim.log")
echo "scan requests that reached the device: $scans"
[ "$scans" -ge 5 ] || die "too few scan requests ($scans) reached the device"
grep -q "Update channel: new device" <(grep -v "Lab Node" "$work/tessra.log") &&
    die "an item other than the device was made"
echo "PASS"
