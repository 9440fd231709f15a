#!/usr/bin/env bash
# The fixture control panel in the running program: a show of two Acme Spots loads, the
# fixtures are selected in the Fixtures list with the mouse, and the control panel shows
# the first one's Basic page (picture kept). Full on its intensity control turns the value
# red (controlled); Release turns it grey again.
#   fixture_control_panel.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: fixture_control_panel.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3
fail=0
start_show fixture-control
sleep 3

# Red pixels (the value text of a controlled control) in the intensity's value line.
red_in_value_line() {
    xwd -id "$main" -silent | xwdtopnm 2>/dev/null >"$work/main.ppm"
    python3 - "$work/main.ppm" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
w, h, top = (int(v) for v in data.split(maxsplit=4)[1:4])
size = w * h * 3 * (2 if top > 255 else 1)
px = data[len(data) - size:][::2 if top > 255 else 1]
red = 0
for y in range(835, 862):
    for x in range(1300, 1520):
        r, g, b = px[(y * w + x) * 3:(y * w + x) * 3 + 3]
        red += r > 180 and g < 80 and b < 80
print(red)
PY
}

# The Fixtures tab of the workspace, then its two rows.
xdotool mousemove --window "$main" 366 69 click 1 sleep 1
xdotool mousemove --window "$main" 362 147 click 1 sleep 0.3
xdotool keydown shift mousemove --window "$main" 362 167 click 1 keyup shift sleep 1.5
shot fixture-control-basic "$main"
before=$(red_in_value_line)
[ "$before" = 0 ] || { echo "FAIL: the intensity shows as controlled before Full ($before)"; fail=1; }
# Full, below the intensity slider.
xdotool mousemove --window "$main" 1406 904 click 1 sleep 1
shot fixture-control-full "$main"
after=$(red_in_value_line)
echo "red pixels in the value line: before $before, after Full $after"
[ "$after" -gt 20 ] || { echo "FAIL: Full left the intensity uncontrolled"; fail=1; }
# Release, the first command of the Basic page.
xdotool mousemove --window "$main" 1268 731 click 1 sleep 1
released=$(red_in_value_line)
[ "$released" = 0 ] || { echo "FAIL: Release left the intensity controlled ($released)"; fail=1; }
grep -q "OnFadeOut" "$work/tessra.log" && { echo "FAIL: Full ran Fade Out"; fail=1; }
exit $fail
