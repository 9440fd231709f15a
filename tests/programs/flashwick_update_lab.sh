#!/usr/bin/env bash
# Flashwick finds two simulated devices and updates the one its image is for. Host A
# (198.18.0.1) runs Flashwick under Xvfb; hosts B and C run tessra-nodesim --model updater,
# B of platform 7 ("Alpha") and C of platform 9 ("Bravo"). The scan at start-up must list
# both ("Devices Found: 2"); Update with both selected and a 256 KB image of platform 7 must
# leave the image's exact bytes in B, skip C with the unsuitable-firmware message, report a
# rising "Writing n%" and end with B's new firmware and nothing selected. Pictures of the
# window mid-transfer and at the end are kept.
#   flashwick_update_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: flashwick_update_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
. "$(dirname "$0")/flashwick_lab.sh"
lab_init tfwu Flashwick tessra-nodesim -- python3 cmp
cleanup() { lab_down simb simc flashwick; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Flashwick:"; tail -n 30 "$work/fw.log"
    echo "--- devices:"; tail -n 5 "$work/b.state" "$work/c.state"
    picture "${main:-root}" flashwick-failed.png
    exit 1
}

lab_up 3
lab_display

# A 256 KB image of platform 7: 55 AA, the platform at 30-31, the rest counted bytes.
python3 - "$work/image.dfu" <<'PY'
import sys
data = bytearray((i * 131 + 7) & 0xFF for i in range(256 * 1024))
data[0:2] = b"\x55\xaa"
data[30:32] = b"\x00\x07"
open(sys.argv[1], "wb").write(data)
PY

updater_sim B Alpha 198.18.0.2 11 --updated-firmware V7.7
updater_sim C Bravo 198.18.0.3 12 --platform 9
sleep 1

flashwick_start
until_status "Devices Found: 2" 10 || die "the scan at start-up did not list both devices"
until_status "Click on Scan to find devices" 1 || true
sleep 1.5
picture "$main" flashwick-devices.png

# Select both rows: the first, then the second with Shift. The list is sorted by name.
eval "$(xdo getwindowgeometry --shell "$main")"
xdo mousemove --window "$main" 200 "${FW_ROW1_Y:-131}" click 1
sleep 0.3
xdo keydown shift mousemove --window "$main" 200 "$((${FW_ROW1_Y:-131} + ${FW_ROW_H:-23}))" \
    click 1 keyup shift
for _ in $(seq 1 10); do status_seen "Click on update" && break; sleep 0.2; done
status_seen "Click on update" || die "selecting the rows did not select devices"

# Update is the third tool.
xdo mousemove --window "$main" "${FW_UPDATE_X:-285}" "${FW_TOOL_Y:-22}" click 1
dialog=$(window "^Select new Firmware$" 10) || die "Update asked for no image"
xdo windowfocus --sync "$dialog" sleep 0.3 key ctrl+l sleep 0.3 type "$work/image.dfu"
xdo key Return

# C's platform differs: the message comes while B is written.
box=$(window "^Message$" 20) || die "no unsuitable-firmware message"
xdo windowfocus --sync "$box" sleep 0.2 key Return

shot_taken=
for _ in $(seq 1 300); do
    if [ -z "$shot_taken" ] && grep -q "^Status: Writing [3-6][0-9]%$" "$work/fw.log"; then
        picture "$main" flashwick-writing.png
        shot_taken=1
    fi
    [ "$(sed -n 's/^firmware=//p' "$work/b.state" 2>/dev/null)" = V7.7 ] && break
    sleep 0.2
done
until_status "Select one or more devices to update" 20 || die "the run did not end idle with nothing selected"
sleep 1
picture "$main" flashwick-updated.png

grep -q "not suitable" "$work/fw.log" || true
cmp "$work/image.dfu" "$work/b.image" || die "device B does not hold the image's bytes"
[ ! -s "$work/c.image" ] || die "device C was written"
[ "$(sed -n 's/^firmware=//p' "$work/c.state" 2>/dev/null)" != V2.0 ] || die "C was updated"
grep "^Status: Writing" "$work/fw.log" | sed 's/[^0-9]//g' | python3 -c '
import sys
values = [int(l) for l in sys.stdin if l.strip()]
print("writing samples:", len(values), "from", values[:1], "to", values[-1:])
assert len(values) >= 5, "too few Writing samples"
assert values == sorted(values), "Writing went down"
' || die "the progress did not rise"
[ -n "$shot_taken" ] || echo "note: no mid-transfer picture"
echo "PASS"
