#!/usr/bin/env bash
# A first start on a fresh machine, as a new user tries it. Host A (198.18.0.1) runs Tessrav4
# from the build folder, as scripts/run does, with an empty home: the starter library beside
# the program is copied into the documents folder. Edit > Add Universe with its defaults
# makes sACN universe 1; Edit > Add Fixture shows the Generic types of the starter library,
# and a Moving Head Spot patched to 1.1 is made. Host B (198.18.0.2) runs the maker's
# simulated node, whose port B outputs universe 1, and tshark: Full on the control panel's
# intensity must reach the node as take-over packets (0x50) with the spot's intensity (its
# sixth channel) at 255. The panel's Colour and Beam pages hold controls. Pictures are kept.
#   first_run_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: first_run_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tfrl Tessrav4 tessra-nodesim -- tshark python3
cleanup() { lab_down tshark tessra sim; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() { echo "FAIL: $*"; tail -n 30 "$work/tessra.log"; picture root first-run-failed.png; exit 1; }
[ -f "$bin/Fixture Library/fixture.txt" ] || die "no starter library beside the program"

lab_up 2
lab_display
lab_device tolva 4711 "Stage Node" --output-universes 1:0x0301
onB sh -c 'echo $$ >"$1"; exec tshark -i eth0 -f "udp dst port 6517 and dst host 198.18.0.2" \
    -w "$2"' _ "$work/tshark.pid" "$work/wire.pcap" >"$work/tshark.log" 2>&1 &
tshark_listening "$work/tshark.log"

lab_tessra LC_ALL=C.UTF-8 LANG=C.UTF-8
main=$(window "^Tessra v4 by VEK lighting" 60) || die "no main window"
sleep 3
copied=$(find "$home" -path "*/Tessra Files/Fixture Library/fixture.txt" | head -n1)
[ -n "$copied" ] || die "the starter library was not copied into the documents folder"
cmp -s "$copied" "$bin/Fixture Library/fixture.txt" || die "the copied library differs"
echo "ok: the starter library was copied to $copied"

edit_item() { # downs title: the Edit menu's item, until its window shows
    local id
    for _ in 1 2 3; do
        xdo windowfocus --sync "$main" sleep 0.3 key --clearmodifiers F10 sleep 0.5 key Right sleep 0.4
        for _ in $(seq 1 "$1"); do xdo key Down sleep 0.2; done
        xdo key Return
        id=$(window "^$2\$" 5) && { echo "$id"; sleep 0.8; return 0; }
        xdo key Escape
    done
    return 1
}
at() { xdo mousemove --window "$wiz" "$1" "$2" click 1; sleep 0.5; }
next() { xdo windowfocus --sync "$wiz" key --clearmodifiers Return; sleep 0.8; }
gone() { ! X xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

wiz=$(edit_item 1 "Add Universe") || die "Edit > Add Universe showed no wizard"
picture "$wiz" first-run-universe-count.png
for _ in 1 2 3 4 5 6; do gone "^Add Universe$" && break; next; done
gone "^Add Universe$" || die "the universe wizard did not finish with its defaults"

wiz=$(edit_item 2 "Add Fixture") || die "Edit > Add Fixture showed no wizard"
picture "$wiz" first-run-fixture-choice.png
next # "Search a fixture" is preset
# The search list holds the starter library's Generic types.
picture "$wiz" first-run-fixture-types.png
at 330 120
xdo type --delay 60 "moving head spot"
sleep 1.2
picture "$wiz" first-run-fixture-spot.png
xdo mousemove --window "$wiz" 330 70 click --repeat 2 --delay 80 1
sleep 0.8
picture "$wiz" first-run-fixture-name.png
next # the name and one fixture
next # the first ID
at 377 52
xdo type --delay 50 "1.1"
next # the patch
next # no group
gone "^Add Fixture$" || die "the fixture wizard did not finish"
sleep 8 # the node found by its poll reply, online and read
picture "$main" first-run-basic.png

# The new fixture is selected: the control panel's Basic page. Full puts the intensity up.
t_full=$(date +%s.%N)
xdo mousemove --window "$main" 1406 904 click 1
sleep 2
picture "$main" first-run-full.png
t_end=$(date +%s.%N)
# The panel's page tabs: Basic, Colour, Beam, Extra, Test. A page with controls has far more
# than its background colour below the tabs.
filled() { # name x: the tab at x, its page's picture, and a count of its non-background pixels
    xdo mousemove --window "$main" "$2" 683 click 1
    sleep 1
    X xwd -id "$main" -silent 2>/dev/null | xwdtopnm 2>/dev/null >"$work/$1.ppm"
    picture "$main" "first-run-$1.png"
    python3 - "$work/$1.ppm" "$1" <<'PY'
import sys
from collections import Counter
data = open(sys.argv[1], "rb").read()
w, h, top = (int(v) for v in data.split(maxsplit=4)[1:4])
px = data[len(data) - w * h * 3:]
cells = [px[(y * w + x) * 3:(y * w + x) * 3 + 3] for y in range(700, 990) for x in range(1230, 1590)]
background = Counter(cells).most_common(1)[0][0]
other = sum(1 for c in cells if sum(abs(a - b) for a, b in zip(c, background)) > 60)
print(f"{sys.argv[2]} page: {other} pixels of controls")
sys.exit(0 if other > 1500 else 1)
PY
}
filled colour 1303 || die "the Colour page is empty for the moving head"
filled beam 1359 || die "the Beam page is empty for the moving head"
stop "$work/tshark.pid" >/dev/null
onB tshark -r "$work/wire.pcap" -T fields -e frame.time_epoch -e data.data \
    >"$work/wire.txt" 2>/dev/null
echo "$(wc -l <"$work/wire.txt") datagrams to the node"
python3 - "$work/wire.txt" "$t_full" "$t_end" <<'PY' || die "the wire does not show the spot's intensity"
import sys
full, end = float(sys.argv[2]), float(sys.argv[3])
hits = []
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) != 2:
        continue
    data = bytes.fromhex(parts[1].replace(":", ""))
    # The take-over packet: opcode 0x50 at offset 7, port byte 8, 512 values, 64 mask bytes.
    if len(data) == 588 and data[7] == 0x50 and data[8] == 1 and full <= float(parts[0]) < end:
        hits.append((data[12 + 5], bool(data[524] >> 5 & 1)))
print(f"port B after Full: {len(hits)} take-over packets, last {hits[-1] if hits else None}")
sys.exit(0 if hits and hits[-1] == (255, True) else 1)
PY
echo "PASS"
