#!/usr/bin/env bash
# RDM discovery and matching in the running program. Host A (198.18.0.1) runs Tessrav4 with
# a show of two fixtures patched where the responders of host B's simulated node sit (its
# first port, DMX address 1). The user switches RDM on from the RDM menu: the program offers
# an RDM device list once, Yes opens it, the title says " [RDM Enabled]" and the responders
# are read. Auto Match Fixtures (its wizard finished as it stands) links each device to a
# fixture at its address: the saved show carries their UIDs. Manual Match Fixtures opens its
# dialog (a picture is kept) and closes with the close box. Export QR Code(s) on the selected
# device writes its labels into the folder the user picks; the PNG scans to its UID. Switching RDM off and on again
# offers nothing (the list is there). Then the program starts again with RDM disabled in the
# preferences: RDM Discovery says "Whoops!" and the wire carries no discovery request.
#   rdm_match_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: rdm_match_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init trdmm Tessrav4 tessra-nodesim -- tshark
cleanup() { lab_down tessra sim tshark; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; tail -n 30 "$work/tessra.log"
    X xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"$art/rdm-match-fail.png" 2>/dev/null
    cp "$work/rdm.pcapng" "$art/rdm-match.pcapng" 2>/dev/null
    exit 1
}

conf="$home/.config/VEK lighting/Tessrav4.conf"
mkdir -p "$(dirname "$conf")" "$home/library"
cp -r "$here/../data/FixtureLibrary/." "$home/library/"
fixture() { # id: an RGB Par on universe 1, address 1
    printf '<Fixture><Generic ID="%s" Name="Par %s" Manufacturer="Generic" Type="RGB Par" Mode="3ch" Description="Fixture"/><Patch_Information><Patch><All Patch_Mode="0" Universe="1" Universe_Type="0" Address="1"/></Patch></Patch_Information></Fixture>' "$1" "$1"
}
{
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0">'
    printf '<Universes><Universe><Generic ID="1" Name="Main" Universe_Type="0" Description="Universe"/></Universe></Universes>'
    printf '<UsedFixtures><Fixture Manufacturer="Generic" Type="RGB Par" Mode="3ch"/></UsedFixtures>'
    printf '<Fixtures>%s%s</Fixtures></Tessra>\n' "$(fixture 11)" "$(fixture 12)"
} >"$home/stage.tsl"
printf 'LastShow=%s\nFixtureLibraryLocation=%s\nSaveRDMMatch=1\nRdmMode2=1\n' \
    "$home/stage.tsl" "$home/library/fixture.txt" >"$conf"

lab_up 2
lab_display
pcap=$work/rdm.pcapng
onA sh -c 'echo $$ >"$1"; exec tshark -q -i eth0 -w "$2" -f "udp port 6517"' tshark \
    "$work/tshark.pid" "$pcap" >"$work/tshark.log" 2>&1 &
tshark_listening "$work/tshark.log"
lab_device ambry 31 "RDM Node" --rdm-ports 0 --rdm-responders 2 --port-universe 1
lab_tessra
lab_open_last_show "$home/stage.tsl" stage 30
until_state name "RDM Node" 10 || die "the device did not start"
sleep 10 # found through its poll reply and read

rdm_menu() { # DOWNS: the RDM menu's entry that many rows below the first
    xdo windowfocus --sync "$main" key --clearmodifiers alt+r sleep 0.8
    for _ in $(seq 1 "$1"); do xdo key Down sleep 0.2; done
    xdo key Return
}
rdm_menu 0
offer=$(window "^Hmmm\\.\\.$" 10) || die "no offer of an RDM device list"
picture "$offer" rdm-match-offer.png
xdo windowfocus --sync "$offer" sleep 0.3 key Return
window "\\[RDM Enabled\\]" 10 >/dev/null || die "the title does not say that RDM is on"
for r in 0.1 0.2; do
    for _ in $(seq 1 150); do
        case "$(state "rdm$r")" in 0,*|'') sleep 0.2 ;; *) break ;; esac
    done
    case "$(state "rdm$r")" in 0,*|'') die "responder $r was never asked" ;; esac
done
sleep 5 # the devices read their type
picture "$main" rdm-match-list.png

fail=0

# Manual Match Fixtures: the dialog with the unmatched devices and fixtures.
rdm_menu 4
manual=$(window "^Manual match discovered RDM Devices$" 10) || die "no manual match dialog"
sleep 1
picture "$manual" rdm-match-manual.png
close_window "$manual"
for _ in $(seq 1 50); do window "^Manual match discovered RDM Devices$" 1 >/dev/null || break; done
window "^Manual match discovered RDM Devices$" 1 >/dev/null && die "the manual match dialog did not close"

# Auto Match Fixtures: the wizard's only page, finished as it is.
rdm_menu 3
wiz=$(window "^Match RDM Devices$" 10) || die "no match wizard"
picture "$wiz" rdm-match-wizard.png
xdo windowfocus --sync "$wiz" sleep 0.3 key Return
sleep 2
if window "^Warning$" 2 >/dev/null; then
    echo "FAIL: some devices were not matched"; fail=1
fi
xdo windowfocus --sync "$main" key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do grep -q "7FF0-1F000002" "$home/stage.tsl" && break; sleep 0.2; done
for uid in 7FF0-1F000001 7FF0-1F000002; do
    grep -q "RDM_UID=\"$uid\"" "$home/stage.tsl" ||
        { echo "FAIL: no fixture was matched to $uid"; fail=1; }
done
echo "saved matches: $(grep -o 'RDM_UID="[^"]*"' "$home/stage.tsl" | tr '\n' ' ')"

# Export QR Code(s) from the device list's context menu (its last entry), normal style, into
# a folder picked in the folder dialog: an SVG and a PNG per selected device, the PNG scans.
mkdir -p "$work/qr"
xdo mousemove --window "$main" 300 150 click 1 sleep 0.5 click 3
menu_up
xdo key Up sleep 0.3 key Return
style=$(window "^Export QR-Codes$" 10) || die "no QR style question"
picture "$style" rdm-match-qr-style.png
xdo windowfocus --sync "$style" sleep 0.3 key Return
folder=$(window "^Select a folder for the QR-codes$" 10) || die "no folder dialog"
# It opens on "Recent", where nothing can be chosen: Home first, then the typed path.
xdo windowfocus --sync "$folder" sleep 0.5 mousemove --window "$folder" 57 59 click 1 sleep 1 \
    key --clearmodifiers ctrl+l sleep 0.3 type --delay 10 "$work/qr"
# The chooser completes a folder name with "/" (selected); without it Return picks the folder.
xdo sleep 0.8 key Delete sleep 0.3 key Return
sleep 1
if window "^Select a folder for the QR-codes$" 1 >/dev/null; then
    picture "$folder" rdm-match-qr-folder.png
    xdo key Return
fi
for _ in $(seq 1 50); do ls "$work/qr/"*.png >/dev/null 2>&1 && break; sleep 0.2; done
echo "QR files: $(ls "$work/qr" | tr '\n' '|')"
pngs=$(ls "$work/qr/"*7FF0-1F00000*.png 2>/dev/null | wc -l)
svgs=$(ls "$work/qr/"*7FF0-1F00000*.svg 2>/dev/null | wc -l)
[ "$pngs" -eq 1 ] && [ "$svgs" -eq 1 ] || { echo "FAIL: not one SVG and one PNG of the device"; fail=1; }
if command -v zbarimg >/dev/null; then
    for f in "$work/qr/"*.png; do
        [ -e "$f" ] || continue
        decoded=$(zbarimg -q --raw "$f" 2>/dev/null)
        case "$decoded" in "UID: 7FF0-1F00000"?) ;; *) echo "FAIL: $f decodes to '$decoded'"; fail=1 ;; esac
        cp "$f" "$art/rdm-match-qr.png" 2>/dev/null
    done
fi

# Off and on again: the list is there, so nothing is offered.
rdm_menu 0
sleep 2
rdm_menu 0
sleep 2
if window "^Hmmm\\.\\.$" 3 >/dev/null; then
    echo "FAIL: the device list was offered although it is open"; fail=1
fi
window "\\[RDM Enabled\\]" 10 >/dev/null || die "RDM did not come back on"
stop "$work/tessra.pid" || exit 1

# Again with RDM disabled in the preferences.
printf 'FixtureLibraryLocation=%s\nRdmMode2=0\n' "$home/library/fixture.txt" >"$conf"
lab_tessra
main=$(window "^Tessra v4 by VEK lighting$" 30) || die "no main window"
sleep 8
start=$(date +%s.%N)
rdm_menu 1
whoops=$(window "^Whoops!$" 10) || { echo "FAIL: no Whoops! message"; fail=1; }
[ -n "${whoops:-}" ] && picture "$whoops" rdm-match-whoops.png
sleep 3
[ -n "${whoops:-}" ] && xdo windowfocus --sync "$whoops" sleep 0.2 key Return
stop "$work/tessra.pid" || exit 1
stop "$work/tshark.pid" >/dev/null
cp "$pcap" "$art/rdm-match.pcapng" 2>/dev/null
first=$(tshark -r "$pcap" -Y "udp.dstport == 6517 && ip.src == 198.18.0.1" -T fields \
    -e frame.time_epoch 2>/dev/null | head -1)
late=$(tshark -r "$pcap" -Y "ip.src == 198.18.0.1 && udp.dstport == 6517 && udp.length == 1462 && frame.time_epoch > $start" \
    2>/dev/null | wc -l)
echo "discovery requests after RDM Discovery with RDM disabled: $late (capture from $first)"
[ "$late" -eq 0 ] || { echo "FAIL: a discovery request went out"; fail=1; }
[ $fail -eq 0 ] && echo "PASS"
exit $fail
