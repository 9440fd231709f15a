#!/usr/bin/env bash
# The softpatch of a generation-3 device edited and programmed from the running station.
# Host 1 runs Tessrav4 under its own Xvfb; host 2 a simulated 8-port device (tessra-nodesim
# --model ambry) that the station finds and reads into its show. In the property grid the
# device's Port 1 gets the output mode Softpatch; the button of its Softpatch cell opens the
# editor, where Select > All, Primary (channel 101, Increment) and Merge Type > HTP Max fill
# every row. The editor is closed and the tool bar's "Program Network Items" writes the
# device. The simulator's state file then holds blocks 11-14 of port 0, which must decode to
# that pattern: primary 101.. for channels 1-412, no source past 512, no secondary or
# tertiary, merge HTP Max everywhere; and the device's icon in the resource tree is green
# again (nothing left to program). Pictures of the editor are kept as artefacts.
#   softpatch_editor_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: softpatch_editor_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tsspe Tessrav4 tessra-nodesim -- python3
cleanup() { lab_down tessra sim; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; grep -v "^Prop already" "$work/tessra.log" | tail -n 30
    echo "--- device:"; cut -c1-100 "$work/state.txt" 2>/dev/null | grep -v "^rdm"
    tail -n 10 "$work/sim.log"
    echo "--- windows:"
    for w in $(X xdotool search --onlyvisible --name . 2>/dev/null); do X xdotool getwindowname "$w"; done
    exit 1
}
# icon R G B: the colour of one pixel of the screen (the device's status icon in the tree).
icon() {
    X xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, at = [], 0
while len(fields) < 4:  # P6 header: magic, width, height, maxval
    while data[at:at + 1].isspace(): at += 1
    end = at
    while not data[end:end + 1].isspace(): end += 1
    fields.append(data[at:end]); at = end
at += 1
w = int(fields[1]); x, y = int(sys.argv[1]), int(sys.argv[2])
p = at + 3 * (y * w + x)
print(data[p], data[p + 1], data[p + 2])' "$@"
}

lab_up 2
lab_display
lab_tessra
main=$(window "^Tessra v4 by VEK lighting$") || die "no main window"
lab_device ambry 4712 "Patch Node"
sleep 10 # found through its poll reply and read into the show

# The device in the resource tree (category "Network Items", opened), in main-window
# coordinates of a main window that fills the screen (1600x1000).
category=(${TESSRA_TREE_CATEGORY:-88 157})
item=(${TESSRA_TREE_ITEM:-133 179})
dot=(${TESSRA_TREE_ICON:-59 179})
xdo windowfocus --sync "$main" sleep 0.3 mousemove --window "$main" "${category[@]}" sleep 0.3 \
    click 1 sleep 0.5 key Right sleep 0.5 mousemove --window "$main" "${item[@]}" sleep 0.3 \
    click 1 sleep 1.5
# The property grid scrolled to its ports: Port 1 opened, its Output Mode set to the last
# entry, Softpatch.
grid=(${TESSRA_GRID:-1300 450})
xdo mousemove --window "$main" "${grid[@]}" sleep 0.3 click --repeat 10 --delay 60 5 sleep 1
port1=(${TESSRA_PORT1_OPEN:-1227 475})
mode=(${TESSRA_PORT1_MODE:-1460 511})
xdo mousemove --window "$main" "${port1[@]}" sleep 0.3 click 1 sleep 1
xdo windowfocus --sync "$main" sleep 0.3 mousemove --window "$main" "${mode[@]}" sleep 0.3 \
    click 1 sleep 0.6 click 1 sleep 1 key End sleep 0.3 key Return sleep 1.5
sleep 3 # the grid is built anew once the changed device is marked
# Scrolled to the bottom, the Softpatch cell is the fourth row; its button opens the editor.
# The grid may be rebuilt again under the pointer (a status change): then once more.
cell=(${TESSRA_SOFTPATCH_CELL:-1460 349})
button=(${TESSRA_SOFTPATCH_BUTTON:-1588 349})
sp=
for _ in 1 2 3; do
    xdo mousemove --window "$main" "${grid[@]}" sleep 0.3 click --repeat 30 --delay 40 5 sleep 1
    xdo mousemove --window "$main" "${cell[@]}" sleep 0.3 click 1 sleep 1
    picture "$main" softpatch-port-cell.png
    xdo mousemove --window "$main" "${button[@]}" sleep 0.5 click 1
    sp=$(window "^Softpatch$" 5) && break
done
[ -n "$sp" ] || die "the Softpatch cell's button opened no editor"

# In editor coordinates (610x630): the buttons under the list, the channel dialog's spin and
# OK button placed over the Primary button.
select=(60 294)
primary=(182 294)
merge=(548 294)
spin=(228 61)
ok=(274 253)
xdo windowfocus --sync "$sp" sleep 0.3 mousemove --window "$sp" "${select[@]}" sleep 0.3 \
    click 1 sleep 1 key Down sleep 0.3 key Return sleep 1
xdo mousemove --window "$sp" "${primary[@]}" sleep 0.3 click 1 sleep 1.5
xdo mousemove --window "$sp" "${spin[@]}" sleep 0.3 click 1 sleep 0.3 key ctrl+a \
    type --delay 30 101
xdo key Tab sleep 0.5 mousemove --window "$sp" "${ok[@]}" sleep 0.3 click 1 sleep 1
# Merge Type's menu of a generation-3 port: Primary, Secondary, Tertiary, HTP, HTP Max, ...
xdo windowfocus --sync "$sp" sleep 0.3 mousemove --window "$sp" "${merge[@]}" sleep 0.3 \
    click 1 sleep 1
for _ in 1 2 3 4 5; do xdo key Down sleep 0.2; done
xdo key Return sleep 1
picture "$sp" softpatch-editor.png
close_window "$sp"
sleep 2
[ "$(state softpatchWrites)" = 0 ] || die "the editor wrote to the device before Program"
# Yellow: the show holds settings the device has not been given yet.
rgb=($(icon "${dot[@]}"))
[ "${#rgb[@]}" -eq 3 ] && [ "${rgb[0]}" -gt 150 ] && [ "${rgb[1]}" -gt 150 ] ||
    die "the device's icon does not show the unprogrammed change: ${rgb[*]}"

# The tool bar's first button programs the changed device.
tool=(${TESSRA_PROGRAM_TOOL:-1258 95})
xdo windowfocus --sync "$main" sleep 0.3 mousemove --window "$main" "${tool[@]}" sleep 0.3 click 1
for _ in $(seq 1 75); do [ "$(state softpatch0.14)" ] && break; sleep 0.2; done
for b in 11 12 13 14; do [ -n "$(state "softpatch0.$b")" ] || die "block $b did not arrive"; done
python3 - "$work/state.txt" <<'PY' || die "the blocks do not hold the pattern"
import sys
blocks = {}
for line in open(sys.argv[1]):
    key, _, value = line.strip().partition("=")
    if key.startswith("softpatch0."):
        blocks[int(key[len("softpatch0."):])] = bytes.fromhex(value)
faults = []
for c in range(512):
    data = blocks[11 + c // 128]
    at = 4 * (c % 128)
    word = int.from_bytes(data[at:at + 4], "little")
    got = (word & 0x3FF, (word >> 10) & 0x3FF, (word >> 20) & 0x3FF, word >> 30)
    want = (100 + c if c < 412 else 0x200, 0x200, 0x200, 1)
    if got != want:
        faults.append(f"channel {c + 1}: {got} instead of {want}")
print("\n".join(faults[:5]))
sys.exit(1 if faults else 0)
PY
echo "blocks 11-14 decode to the pattern (writes: $(state softpatchWrites))"
sleep 2
rgb=($(icon "${dot[@]}"))
[ "${#rgb[@]}" -eq 3 ] && [ "${rgb[1]}" -gt 150 ] && [ "${rgb[0]}" -lt 100 ] ||
    die "the device's icon is not green after programming: ${rgb[*]}"
picture "$main" softpatch-programmed.png
echo "PASS"
