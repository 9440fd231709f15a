#!/usr/bin/env bash
# The fixture control panel's RDM page in the running program. Host A (198.18.0.1) runs
# Tessrav4 with a show of one RGB Par at address 1 of universe 1, where the responder of
# host B's simulated node sits. RDM is switched on and Auto Match Fixtures links the
# responder to the fixture. Selecting the fixture in the Fixtures tab shows its panel with a
# sixth tab "RDM"; on that tab the embedded device panel's "Identify On" must reach the
# responder (its count of SET requests rises). Pictures of each step are kept.
#   fixture_rdm_page_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: fixture_rdm_page_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tfrdm Tessrav4 tessra-nodesim --
cleanup() { lab_down tessra sim; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() { echo "FAIL: $*"; tail -n 30 "$work/tessra.log"; picture root fixture-rdm-page-failed.png; exit 1; }

conf="$home/.config/VEK lighting/Tessrav4.conf"
mkdir -p "$(dirname "$conf")" "$home/library"
cp -r "$here/../data/FixtureLibrary/." "$home/library/"
{
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0">'
    printf '<Universes><Universe><Generic ID="1" Name="Main" Universe_Type="0" Description="Universe"/></Universe></Universes>'
    printf '<UsedFixtures><Fixture Manufacturer="Generic" Type="RGB Par" Mode="3ch"/></UsedFixtures>'
    printf '<Fixtures><Fixture><Generic ID="11" Name="Par 11" Manufacturer="Generic" Type="RGB Par" Mode="3ch" Description="Fixture"/><Patch_Information><Patch><All Patch_Mode="0" Universe="1" Universe_Type="0" Address="1"/></Patch></Patch_Information></Fixture></Fixtures></Tessra>\n'
} >"$home/stage.tsl"
printf 'LastShow=%s\nFixtureLibraryLocation=%s\nRdmMode2=1\n' \
    "$home/stage.tsl" "$home/library/fixture.txt" >"$conf"

lab_up 2
lab_display
lab_device ambry 31 "RDM Node" --rdm-ports 0 --rdm-responders 1 --port-universe 1
lab_tessra LC_ALL=C.UTF-8 LANG=C.UTF-8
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
xdo windowfocus --sync "$offer" sleep 0.3 key Return
window "\\[RDM Enabled\\]" 10 >/dev/null || die "RDM did not go on"
for _ in $(seq 1 150); do
    case "$(state rdm0.1)" in 0,*|'') sleep 0.2 ;; *) break ;; esac
done
sleep 5 # the device reads its type
rdm_menu 3
wiz=$(window "^Match RDM Devices$" 10) || die "no match wizard"
xdo windowfocus --sync "$wiz" sleep 0.3 key Return
sleep 2
window "^Warning$" 2 >/dev/null && die "the device was not matched"

# The Fixtures tab, then its row: the panel shows the fixture with the RDM tab.
xdo windowfocus --sync "$main" sleep 0.3 mousemove --window "$main" 366 69 click 1 sleep 1
xdo mousemove --window "$main" 362 147 click 1 sleep 1.5
picture "$main" fixture-rdm-page-basic.png
# In main-window pixels (default layout at 1600x1000): the control pane's sixth tab, then
# the embedded panel's first Identify button.
xdo mousemove --window "$main" 1502 683 click 1 sleep 1.5
picture "$main" fixture-rdm-page-rdm.png
sets_before=$(state rdm0.1 | cut -d, -f2)
xdo mousemove --window "$main" 1291 790 click 1 sleep 2
picture "$main" fixture-rdm-page-identify.png
sets_after=$(state rdm0.1 | cut -d, -f2)
echo "SET requests at the responder: $sets_before before Identify On, $sets_after after"
[ "${sets_after:-0}" -gt "${sets_before:-0}" ] || die "Identify On on the RDM page did not reach the responder"
stop "$work/tessra.pid" || exit 1
echo "PASS"
