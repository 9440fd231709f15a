#!/usr/bin/env bash
# Flashwick programs MAC addresses, serials and static addresses into simulated devices.
# Host A (198.18.0.1) runs Flashwick under Xvfb; hosts B and C run tessra-nodesim --model
# updater, both of platform 7 ("Alpha" serial 11 on B, "Bravo" serial 12 on C). MAC and
# Serial on Bravo asks for the MAC list once (the place is kept), proposes serial 1, and
# serial 5 gives 02:56:4B:01:23:05 from the line's base 12300; the device's confirmation
# clears the list and scans again. Alpha then gets serial 6, the next one, without the file
# question. Set IP on both devices with 198.18.0.50 asks which gets which and gives them .50
# and .51. Before that, Ctrl+Shift+S saves Bravo's display as a BMP that Pillow opens with
# the simulator's frame in place. Pictures of the dialogs are kept.
#   flashwick_mac_setip_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: flashwick_mac_setip_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
. "$(dirname "$0")/flashwick_lab.sh"
lab_init tfwm Flashwick tessra-nodesim --
# Pillow is Debian's (python3-pil), beside the system's python3.
pillow=/usr/bin/python3
"$pillow" -c "import PIL" 2>/dev/null || skip "python3-pil missing"
cleanup() { lab_down simb simc flashwick; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Flashwick:"; tail -n 30 "$work/fw.log"
    echo "--- devices:"; tail -n 8 "$work/b.state" "$work/c.state"
    picture "${main:-root}" flashwick-mac-failed.png
    exit 1
}
until_sim() { # SIM KEY VALUE SECONDS
    for _ in $(seq 1 $(($4 * 5))); do [ "$(sim_value "$1" "$2")" = "$3" ] && return 0; sleep 0.2; done
    return 1
}
found_two() { # after a list clear: the rescan lists both again
    for _ in $(seq 1 50); do
        [ "$(grep '^Status: Devices Found:' "$work/fw.log" | tail -n1)" = "Status: Devices Found: 2" ] &&
            return 0
        sleep 0.2
    done
    return 1
}

lab_up 3
lab_display

printf '%s\r\n' '// production list' 'macitem = "Generic", 10000, 1, 4000, 0' \
    'macitem = "Stage Box", 12300, 1, 4000, 7' >"$work/macaddress.txt"

updater_sim B Alpha 198.18.0.2 11 --mask 255.255.255.0
updater_sim C Bravo 198.18.0.3 12 --mask 255.255.255.0
sleep 1

flashwick_start
until_status "Devices Found: 2" 10 || die "the scan at start-up did not list both devices"
sleep 1.5

# The screen image of Bravo: saved where the user says, a BMP of the device's display.
click_row 1
xdo windowfocus --sync "$main" sleep 0.2 key ctrl+shift+s
saver=$(window "^title$" 10) || die "the screen image asked for no file"
xdo windowfocus --sync "$saver" sleep 0.3 key ctrl+a sleep 0.2 type "$work/screen.bmp"
xdo key Return
for _ in $(seq 1 25); do [ -s "$work/screen.bmp" ] && break; sleep 0.2; done
"$pillow" - "$work/screen.bmp" <<'PY' || die "the screen image is not the device's display"
import sys
from PIL import Image
path = sys.argv[1]
data = open(path, "rb").read()
assert len(data) == 1088, len(data)
assert data[1072] & 0x80, "pixel (0,0) is not at offset 1072 bit 7"
image = Image.open(path).convert("RGB")
assert image.size == (128, 64), image.size
white, black = (255, 255, 255), (0, 0, 0)
for x, y, colour in [(0, 0, white), (127, 0, white), (64, 0, white), (64, 63, white),
                     (0, 40, white), (127, 40, white), (5, 5, black), (64, 32, black)]:
    assert image.getpixel((x, y)) == colour, (x, y, image.getpixel((x, y)))
print("screen image: 128 x 64, frame in place")
PY

# MAC and Serial on Bravo (the first row: Z to A): the list file is asked for once.
xdo mousemove --window "$main" "${FW_MAC_X:-630}" "${FW_TOOL_Y:-22}" click 1
chooser=$(window "^Select a macaddress.txt file$" 10) || die "MAC and Serial asked for no list file"
xdo windowfocus --sync "$chooser" sleep 0.3 key ctrl+l sleep 0.3 type "$work/macaddress.txt"
xdo key Return
dialog=$(window "^Set MAC Address and Serial$" 10) || die "no MAC and Serial dialog"
sleep 0.5
picture "$dialog" flashwick-mac-serial-1.png
grep -q "^Line: macitem = \"Stage Box\"" "$work/fw.log" || die "the list file was not read"
# The serial field has the focus: serial 5, then OK.
xdo windowfocus --sync "$dialog" sleep 0.2 key ctrl+a type 5
sleep 0.5
picture "$dialog" flashwick-mac-serial-5.png
xdo key Tab sleep 0.2 key space
until_sim c mac 02:56:4b:01:23:05 10 || die "Bravo did not get 02:56:4b:01:23:05"
[ "$(sim_value c serial)" = 5 ] || die "Bravo's serial is $(sim_value c serial), not 5"
box=$(window "^Message$" 10) || die "no confirmation of the MAC and serial"
picture "$box" flashwick-mac-confirmed.png
xdo windowfocus --sync "$box" sleep 0.2 key Return
found_two || die "the list was not scanned again after the confirmation"
sleep 1.5

# Alpha next: the kept list file, serial 6 proposed.
click_row 2
xdo mousemove --window "$main" "${FW_MAC_X:-630}" "${FW_TOOL_Y:-22}" click 1
dialog=$(window "^Set MAC Address and Serial$" 10) || die "no second MAC and Serial dialog"
if X timeout 3 xdotool search --onlyvisible --name "^Select a macaddress.txt file$" >/dev/null 2>&1; then
    die "the list file was asked for again"
fi
sleep 0.5
picture "$dialog" flashwick-mac-serial-next.png
xdo windowfocus --sync "$dialog" sleep 0.2 key Tab sleep 0.2 key space
until_sim b mac 02:56:4b:01:23:06 10 || die "Alpha did not get the next serial's address"
[ "$(sim_value b serial)" = 6 ] || die "Alpha's serial is $(sim_value b serial), not 6"
box=$(window "^Message$" 10) || die "no second confirmation"
xdo windowfocus --sync "$box" sleep 0.2 key Return
found_two || die "the list was not scanned again after the second confirmation"
sleep 1.5

# Set IP on both: static 198.18.0.50; the question lists each serial and its address.
click_row 1
xdo keydown shift mousemove --window "$main" 200 "$(row_y 2)" click 1 keyup shift
sleep 0.3
xdo mousemove --window "$main" "${FW_SETIP_X:-395}" "${FW_TOOL_Y:-22}" click 1
ipdlg=$(window "^Set IP$" 10) || die "Set IP showed no dialog"
sleep 0.5
# The device's own address stands in the field: replace it.
xdo windowfocus --sync "$ipdlg" sleep 0.2 mousemove --window "$ipdlg" "${FW_IP_FIELD_X:-165}" \
    "${FW_IP_FIELD_Y:-97}" click 1 sleep 0.2 key ctrl+a type 198.18.0.50
sleep 0.3
picture "$ipdlg" flashwick-set-ip.png
xdo key Return
question=
for _ in $(seq 1 50); do
    question=$(X timeout 5 xdotool search --onlyvisible --name "^Set IP$" 2>/dev/null | grep -vx "$ipdlg" | head -n1)
    [ -n "$question" ] && break
    sleep 0.2
done
[ -n "$question" ] || die "no question for the two addresses"
picture "$question" flashwick-set-ip-question.png
xdo windowfocus --sync "$question" sleep 0.2 key Return
for _ in $(seq 1 50); do
    [ "$(sim_value b ipsettings)" = 1 ] && [ "$(sim_value c ipsettings)" = 1 ] && break
    sleep 0.2
done
addresses="$(sim_value b configured) $(sim_value c configured)"
case "$addresses" in
"198.18.0.50 198.18.0.51" | "198.18.0.51 198.18.0.50") ;;
*) die "the devices hold $addresses, not .50 and .51" ;;
esac
[ "$(sim_value b mask)" = 255.255.255.0 ] || die "Alpha's mask is $(sim_value b mask)"
picture "$main" flashwick-after-set-ip.png
echo "PASS"
