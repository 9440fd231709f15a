#!/usr/bin/env bash
# Flashwick under a flood of replies. Host A (198.18.0.1) runs Flashwick; host B runs a
# simulated device of platform 7 ("Alpha") to be updated, host C one of platform 9 whose info
# reply host D (198.18.0.4) takes as its pattern and then sends to Flashwick 20,000 times a
# second for 35 s. Meanwhile a click must be answered without a freeze (the status line
# follows a Ctrl+click on a row; freeze_bound.sh), memory may grow by less than 50 MB, an update of B in the same run
# must leave the image's exact bytes in B, and the drops must be logged once.
#   flashwick_flood_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: flashwick_flood_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
. "$(dirname "$0")/flashwick_lab.sh"
lab_init tfwf Flashwick tessra-nodesim -- python3 cmp
cleanup() { lab_down flood simb simc flashwick; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Flashwick:"; grep -v '^Status: Devices' "$work/fw.log" | tail -n 30
    echo "--- flood:"; tail -n 5 "$work/flood.log"
    picture "${main:-root}" flashwick-flood-failed.png
    exit 1
}
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$(cat "$work/flashwick.pid")/status"; }

lab_up 4
lab_display
python3 - "$work/image.dfu" <<'PY'
import sys
data = bytearray((i * 131 + 7) & 0xFF for i in range(64 * 1024))
data[0:2] = b"\x55\xaa"
data[30:32] = b"\x00\x07"
open(sys.argv[1], "wb").write(data)
PY
updater_sim B Alpha 198.18.0.2 11 --updated-firmware V7.7
updater_sim C Bravo 198.18.0.3 12 --platform 9
sleep 1
flashwick_start
until_status "Devices Found: 2" 10 || die "the scan at start-up did not list both devices"
sleep 1
before=$(rss_kb)

# The flood: C's own info reply, from D, 20,000 a second for 35 s.
onD sh -c 'echo $$ >"$1"; exec python3 -c "$2"' _ "$work/flood.pid" '
import socket, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("0.0.0.0", 6464))
s.settimeout(2)
s.sendto(bytes([0x12, 0x34, 0x56, 0x78, 0, 0x10, 0, 0]), ("198.18.0.3", 6464))
reply = s.recv(1536)
print("pattern", len(reply), "bytes", flush=True)
start = time.monotonic()
sent = 0
while time.monotonic() - start < 35:
    due = int((time.monotonic() - start) * 20000)
    while sent < due:
        try:
            s.sendto(reply, ("198.18.0.1", 6464))
        except OSError:
            pass
        sent += 1
    time.sleep(0.002)
print("sent", sent, "in", round(time.monotonic() - start, 1), "s", flush=True)
' >"$work/flood.log" 2>&1 &
flood_start=$SECONDS
for _ in $(seq 1 20); do grep -q "^pattern" "$work/flood.log" && break; sleep 0.1; done
grep -q "^pattern" "$work/flood.log" || die "the flooder got no reply pattern from C"
sleep 3

# Clicks under the flood: a Ctrl+click toggles the first row ("Alpha"), each toggle changes
# the status line; the time from the click to that line is what the user waits (measured from
# the end of xdotool, which sends the click last; 0 when the line came while it ended).
eval "$(xdo getwindowgeometry --shell "$main")"
latencies=$(python3 - "$work/fw.log" "${pre}1" "$d" "$main" "$(row_y 1)" <<'PY'
import subprocess, sys, time
log, ns, display, window, y = sys.argv[1:]
def statuses():
    with open(log, errors="replace") as f:
        return [l for l in f if l.startswith("Status: ") and "Devices Found" not in l]
out = []
for i in range(8):
    seen = len(statuses())
    subprocess.run(["ip", "netns", "exec", ns, "env", f"DISPLAY=:{display}", "xdotool",
                    "mousemove", "--window", window, "200", y, "keydown", "ctrl", "click", "1",
                    "keyup", "ctrl"], check=True)
    t0 = time.monotonic()
    while len(statuses()) == seen and time.monotonic() - t0 < 10:
        time.sleep(0.005)
    out.append(int((time.monotonic() - t0) * 1000))
    time.sleep(0.4)
print(" ".join(map(str, out)))
PY
)
echo "click to status line under the flood (ms): $latencies"
for ms in $latencies; do
    [ "$ms" -lt "$freeze_ms" ] || die "a click took $ms ms to be answered"
done
picture "$main" flashwick-flood.png

# An update of B in the same run, still under the flood. Rows run from Z to A: the two
# "Bravo" rows (C and the flooder D) come first, Alpha is the third.
until_status "Devices Found: 3" 5 || die "the flooder was not listed once"
click_row 3
until_last_status "Click on update" 3 || die "selecting Alpha did not select it"
xdo mousemove --window "$main" "${FW_UPDATE_X:-285}" "${FW_TOOL_Y:-22}" click 1
dialog=$(window "^Select new Firmware$" 10) || die "Update asked for no image"
xdo windowfocus --sync "$dialog" sleep 0.3 key ctrl+l sleep 0.3 type "$work/image.dfu"
xdo key Return
for _ in $(seq 1 75); do grep -q "^Status: Writing" "$work/fw.log" && break; sleep 0.2; done
grep -q "^Status: Writing" "$work/fw.log" || { picture "$main" flashwick-flood-no-update.png; die "the update did not start"; }
for _ in $(seq 1 300); do
    [ "$(sim_value b firmware)" = V7.7 ] && break
    sleep 0.2
done
until_last_status "Select one or more devices to update" 30 || die "the update under the flood did not end"
cmp "$work/image.dfu" "$work/b.image" || die "device B does not hold the image's bytes"
echo "update of B done $((SECONDS - flood_start)) s into the flood"
[ $((SECONDS - flood_start)) -lt 35 ] || echo "note: the update ended after the flood"

while [ $((SECONDS - flood_start)) -lt 34 ]; do sleep 0.5; done
after=$(rss_kb)
for _ in $(seq 1 50); do grep -q "^sent" "$work/flood.log" && break; sleep 0.2; done
echo "flood: $(tail -n1 "$work/flood.log")"
echo "memory: ${before} kB before, ${after} kB at the end of the flood"
! memory_bounded || [ $((after - before)) -lt 51200 ] || die "memory grew by $((after - before)) kB"
drops=$(grep -c "^Replies dropped" "$work/fw.log")
[ "$drops" -eq 1 ] || die "the drops were logged $drops times"
grep "^Replies dropped" "$work/fw.log"
stop "$work/flashwick.pid" || die "Flashwick did not end on SIGTERM"
echo "PASS"
