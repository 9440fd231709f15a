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
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root for the namespaces"
for t in ip Xvfb xdotool xwd xwdtopnm pnmtopng python3; do
    command -v $t >/dev/null || skip "$t missing"
done
[ -x "$bin/Tessrav4" ] || { echo "FAIL: $bin/Tessrav4 missing"; exit 1; }
bin=$(cd "$bin" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)

pre=tupd$$
work=$(mktemp -d)
art=${TESSRA_ARTIFACT_DIR:-$bin/../artifacts}
mkdir -p "$art"
home=$work/home
. "$(dirname "$0")/lab_host.sh"
cleanup() {
    for p in sim tessra xvfb; do stop "$work/$p.pid" >/dev/null; done
    wait 2>/dev/null
    TESSRA_LAB=$pre "$src/scripts/lab" down >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; tail -n 30 "$work/tessra.log"
    echo "--- device:"; tail -n 5 "$work/sim.log"
    exit 1
}

TESSRA_LAB=$pre "$src/scripts/lab" up 2 >/dev/null || die "lab"
onB() { ip netns exec ${pre}2 "$@"; }
lab_display

onB sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/sim.pid" python3 \
    "$here/update_channel_sim.py" "$work/sim.log" >"$work/sim.err" 2>&1 &

mkdir -p "$home/.config" "$home/.local"
(cd "$home" && exec ip netns exec ${pre}1 env -i PATH="$PATH" "${san_env[@]}" HOME="$home" \
    XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local" DISPLAY=":$d" \
    GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory LC_ALL=C.UTF-8 LANG=C.UTF-8 \
    sh -c 'echo $$ >"$1"; exec "$2"' tessra "$work/tessra.pid" "$bin/Tessrav4") \
    >"$work/tessra.log" 2>&1 &

window() { # title-regex [seconds]
    X timeout "${2:-30}" bash -c 'until id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null |
        head -n1) && [ -n "$id" ]; do sleep 0.2; done; echo "$id"' _ "$1"
}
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
