#!/usr/bin/env bash
# The resource tree's "Add Draw Object": the show holds one universe. The tree's last category,
# "Draw Objects", is chosen with the keyboard and its context menu's "Add Draw Object" runs the
# draw-object wizard; Enter on its three pages (type, colour, name) finishes it. The saved
# show holds the new drawing object. Pictures of the menu and the window are kept.
#   tree_draw_object.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: tree_draw_object.sh BINDIR}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3

mkdir -p "$home/.config/VEK lighting"
cat >"$home/tree.tsl" <<'TSL'
<?xml version="1.0" encoding="UTF-8"?>
<Tessra version="4.0"><Universes><Universe><Generic ID="5" Name="Main" Universe_Type="0" Description="Universe"/></Universe></Universes></Tessra>
TSL
last_show "$home/tree.tsl"

start
offer=$(window "^$home/tree.tsl\$" 15) || die "no last-show offer"
xdotool windowfocus --sync "$offer" sleep 0.2 key Return
main=$(window "^Tessra v4 by VEK lighting - tree$" 20) || die "the show did not load"
sleep 1
shot tree-before "$main"

# The tree is the pane on the left (default layout at 1600x1000): "Draw Objects" is its
# ninth category, just above the last one. A click selects it, a right click opens its menu.
xdotool mousemove 84 266 sleep 0.3 click 1 sleep 0.5 click 3
menu_up
xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"$art/tree-menu.png" 2>/dev/null
# "Print", then "Add Draw Object".
xdotool key --clearmodifiers Down Down Return
wizard=$(window "^Add Draw Object$" 10) || die "no draw-object wizard"
for _ in 1 2 3; do
    xdotool windowfocus --sync "$wizard" sleep 0.5 key --clearmodifiers Return
done
sleep 1
shot tree-after "$main"
xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do grep -q "DrawObjects" "$home/tree.tsl" && break; sleep 0.2; done
cp "$home/tree.tsl" "$art/tree-draw-object.tsl"
fail=0
python3 - "$home/tree.tsl" <<'PY' || fail=1
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
objects = [child.tag for section in root.iter("DrawObjects") for child in section]
print("drawing objects:", objects)
if not objects:
    print("FAIL: the saved show holds no drawing object")
    sys.exit(1)
print("ok: Add Draw Object from the tree made a drawing object")
PY

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 10 s"
wait "$pid"; rc=$?; pid=
[ $rc -eq 0 ] || die "Tessrav4 exited with $rc"
[ $fail -eq 0 ] && echo "PASS"
exit $fail
