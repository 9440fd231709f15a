#!/usr/bin/env bash
# The fixture the Add Fixture wizard makes is the selection, as a user sees it: after Finish
# the Properties and Control panes show it without another click, and the plan view draws it
# inside the view. A click on empty plan clears both panes; a click where the plan draws the
# fixture selects it again and the panes show it. Pictures of each step are kept.
#   fixture_wizard_selection.sh BINDIR   (in a private network namespace, on $DISPLAY)
set -u
bin=${1:?usage: fixture_wizard_selection.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3

wizard_stage

# The panes in the default layout at 1600 x 1000, 96 dpi (screen pixels); the plan box leaves
# out the view's mouse read-out and its edges.
props=(${TESSRA_PROPERTIES_BOX:-1225 295 1595 610})
control=(${TESSRA_CONTROL_BOX:-1225 660 1595 995})
plan=(${TESSRA_PLAN_BOX:-260 160 1195 875})

grab() { # name: the screen as PPM in the work folder and as PNG among the artefacts
    xwd -root -silent | xwdtopnm 2>/dev/null >"$work/$1.ppm" || die "no screenshot"
    pnmtopng <"$work/$1.ppm" >"$art/fixture-selection-$1.png" 2>/dev/null
}
differ() { # a b box...: how many pixels of the box differ between two pictures
    python3 "$here/shotdiff.py" "$work/$1.ppm" "$work/$2.ppm" "${@:3}" | cut -d' ' -f1
}
at() { # x y: a click inside the wizard
    xdotool mousemove --window "$wiz" "$1" "$2" click 1
    sleep 0.5
}

start_wizard_stage
sleep 2
grab before

open_add_fixture
xdotool windowfocus --sync "$wiz" key --clearmodifiers Return # "Search a fixture"
sleep 0.8
at 330 120
xdotool type --delay 80 "spot"
sleep 1.2
xdotool mousemove --window "$wiz" 330 70 click --repeat 2 --delay 80 1
sleep 0.8
# Name and count (one), first ID, patch (none), group (none): Finish.
for _ in 1 2 3 4; do
    xdotool key --clearmodifiers Return
    sleep 0.8
done
for _ in $(seq 1 25); do xdotool search --onlyvisible --name "^Add Fixture$" >/dev/null 2>&1 || break; sleep 0.2; done
xdotool search --onlyvisible --name "^Add Fixture$" >/dev/null 2>&1 && die "Finish did not end the wizard"
sleep 1.5
grab finished
fail=0
panes_show() { # before after what: Properties and Control both changed from before to after
    local pane n
    for pane in props control; do
        local -n box=$pane
        n=$(differ "$1" "$2" "${box[@]}")
        echo "$pane after $3: $n pixels changed"
        [ "${n:-0}" -gt 500 ] || { echo "FAIL: $pane does not show the fixture after $3"; fail=1; }
    done
}
panes_show before finished "Finish"
# The fixture's square in its colour (150,150,150): pixels whose whole 5 x 5 neighbourhood has
# it, which the grid's one-pixel lines never give. The view moved to the new fixture.
read -r count cx cy < <(python3 - "$work/finished.ppm" "${plan[@]}" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
w, h, top = (int(v) for v in data.split(maxsplit=4)[1:4])
px = data[len(data) - w * h * 3 * (2 if top > 255 else 1):][::2 if top > 255 else 1]
x0, y0, x1, y1 = (int(v) for v in sys.argv[2:6])
def fill(x, y):
    i = (y * w + x) * 3
    return all(abs(px[i + k] - 150) <= 12 for k in range(3))
hits = [(x, y) for y in range(y0 + 2, y1 - 2) for x in range(x0 + 2, x1 - 2)
        if fill(x, y) and all(fill(x + dx, y + dy) for dx in (-2, 0, 2) for dy in (-2, 0, 2))]
if hits:
    print(len(hits), sum(x for x, _ in hits) // len(hits), sum(y for _, y in hits) // len(hits))
else:
    print(0, 0, 0)
PY
)
echo "plan view after Finish: the fixture's square ${count:-0} pixels, centre ${cx:-?},${cy:-?}"
[ "${count:-0}" -gt 100 ] || die "the plan view does not show the new fixture"

# A click on empty plan (the view's top left, away from the fixture) clears the selection.
ex=$((plan[0] + 30)); ey=$((plan[1] + 60))
[ $((cx - ex)) -gt 120 ] || [ $((cy - ey)) -gt 120 ] || { ex=$((plan[2] - 30)); ey=$((plan[3] - 30)); }
xdotool mousemove "$ex" "$ey" sleep 0.3 click 1 sleep 1.5
grab cleared
n=$(differ before cleared "${props[@]}")
echo "Properties after a click on empty plan: $n pixels differ from the start"
[ "${n:-0}" -lt 200 ] || { echo "FAIL: a click on empty plan left Properties filled"; fail=1; }

# A click where the plan draws the fixture selects it.
xdotool mousemove "$cx" "$cy" sleep 0.3 click 1 sleep 1.5
grab clicked
panes_show cleared clicked "a click on the fixture in the plan"

[ "$fail" -eq 0 ] || die "the new fixture is not the one selection"
echo "PASS"
