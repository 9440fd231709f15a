#!/usr/bin/env bash
# Add Fixture from the Edit menu, driven as a user does, over a library of two "Gobo Spot"
# modes and other types. On the search page a click into the list and the typed "spot" put
# the text into the search field (the list narrows to the two modes); Enter there keeps the
# page; a double click on the first entry goes on. Count 3, patch "1.1" and group "Spots"
# make three fixtures patched one after another and a group of them: the saved show holds
# them, and the plan view shows them (pictures of the pages, the plan view and a fixture's
# close-zoom rows kept).
#   fixture_wizard.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: fixture_wizard.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3

wizard_stage

page() { shot "fixture-wizard-$1" "$wiz"; }
grab() { # name: the wizard's picture as PPM, for comparing pages
    xwd -id "$wiz" -silent 2>/dev/null | xwdtopnm >"$work/$1.ppm" 2>/dev/null
}
differs() { # a b: 0 when the list rows differ (no caret, no fading scroll bar there)
    python3 - "$work/$1.ppm" "$work/$2.ppm" <<'PY'
import sys
def pixels(path):
    data = open(path, "rb").read()
    w, h, top = (int(v) for v in data.split(maxsplit=4)[1:4])
    size = w * h * 3 * (2 if top > 255 else 1)
    px = data[len(data) - size:][::2 if top > 255 else 1]
    return w, [px[(y * w + 245) * 3:(y * w + 480) * 3] for y in range(60, 200)]
wa, a = pixels(sys.argv[1])
wb, b = pixels(sys.argv[2])
sys.exit(0 if wa != wb or a != b else 1)
PY
}
at() { # x y: a click inside the wizard
    xdotool mousemove --window "$wiz" "$1" "$2" click 1
    sleep 0.5
}
gone() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

start_wizard_stage
fail=0

open_add_fixture
page choice
xdotool windowfocus --sync "$wiz" key --clearmodifiers Return # "Search a fixture" is preset
sleep 0.8
page search
eval "$(xdotool getwindowgeometry --shell "$wiz")"
# The list under the search field: a click into it, then typing goes to the search field.
at 330 120
xdotool type --delay 80 "spot"
sleep 1.2
page search-spot
grab typed
xdotool key --clearmodifiers Return
sleep 0.8
grab after-enter
page search-after-enter
differs typed after-enter && { echo "FAIL: Enter in the search field changed the page"; fail=1; }
xdotool mousemove --window "$wiz" 330 70 click --repeat 2 --delay 80 1
sleep 0.8
page name
grab name
differs after-enter name || { echo "FAIL: a double click on the entry did not go on"; fail=1; }
# Name (kept), then the number of fixtures.
at 280 117 # the number of fixtures, under its label
xdotool key --clearmodifiers ctrl+a type "3"
sleep 0.3
page name-count
xdotool key --clearmodifiers Return
sleep 0.8
page first-id
xdotool key --clearmodifiers Return
sleep 0.8
page patch
at 377 52
xdotool type --delay 50 "1.1"
sleep 0.3
xdotool key --clearmodifiers Return
sleep 0.8
page group
at 377 52
xdotool type --delay 50 "Spots"
sleep 0.3
xdotool key --clearmodifiers Return
sleep 1
gone "^Add Fixture$" || { echo "FAIL: Finish did not end the wizard"; fail=1; }
sleep 1
shot fixture-wizard-plan-view "$main"
# The workspace's Fixtures tab: the three in the fixture list.
xdotool mousemove --window "$main" 366 69 click 1 sleep 1.5
shot fixture-wizard-fixture-list "$main"
# The resource tree's Fixtures, then a double click on the first: its plan-view tab at close
# zoom, with the parameter rows.
xdotool mousemove --window "$main" 15 91 click 1 sleep 0.8
xdotool mousemove --window "$main" 80 113 click --repeat 2 --delay 80 1 sleep 1.5
shot fixture-wizard-close-zoom "$main"

xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do grep -q "Spots" "$home/stage.tsl" && break; sleep 0.2; done
cp "$home/stage.tsl" "$art/fixture-wizard-saved.tsl"
python3 - "$home/stage.tsl" <<'PY' || fail=1
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
fixtures = []
for f in root.find("Fixtures").findall("Fixture"):
    g = f.find("Generic")
    part = f.find("Patch_Information/Patch")
    address = [p.get("Address") for p in part] if part is not None else []
    fixtures.append((g.get("ID"), g.get("Name"), g.get("Type"), g.get("Mode"), address))
print("fixtures:", fixtures)
groups = [(g.find("Generic").get("Name"), g) for g in root.find("Groups").findall("Group")]
print("groups:", [n for n, _ in groups])
# The first shown entry is chosen: either mode, two or three channels a fixture.
step = {"Standard": 2, "Extended": 3}.get(fixtures[0][3] if fixtures else "", 0)
ok = len(fixtures) == 3 and all(t == "Gobo Spot" and n == "Gobo Spot" for _, n, t, _, _ in fixtures)
ok = ok and [a for *_, a in fixtures] == [[str(1 + i * step)] for i in range(3)]
ok = ok and len(groups) == 1 and groups[0][0] == "Spots"
if not ok:
    print("FAIL: expected three Gobo Spots patched one after another and the group Spots")
    sys.exit(1)
print("ok: three fixtures patched one after another, and their group")
PY

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 10 s"
wait "$pid"; rc=$?; pid=
[ $rc -eq 0 ] || die "Tessrav4 exited with $rc"
[ $fail -eq 0 ] && echo "PASS"
exit $fail
