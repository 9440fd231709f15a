#!/usr/bin/env bash
# A move on the plan view, undone and redone from the keyboard. The last show (one universe)
# is offered and loads; xdotool drags the universe's symbol with the mouse, then presses Ctrl-z
# (the main window's Undo) and Ctrl-shift-z (Redo), saving with Ctrl-s after each step. The
# saved position must be the moved one, then the loaded one, then the moved one again, and the
# plan must draw the symbol back in its place after the undo. Pictures are kept as artefacts.
#   plan_undo.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: plan_undo.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3
show=$home/drag.tsl
mkdir -p "$home/.config/VEK lighting"
cat >"$show" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Tessra version="4.0">
  <Universes>
    <Universe>
      <Generic ID="1" Name="Stage" Universe_Type="0" Description="Universe"/>
      <Plan_view>
        <Position x="0.00" y="-50.00"/>
      </Plan_view>
    </Universe>
  </Universes>
  <NetworkItems/>
  <DrawObjects/>
</Tessra>
XML
printf 'LastShow=%s\n' "$show" >"$home/.config/VEK lighting/Tessrav4.conf"
# The plan view's part of the screen in the default layout at 1600 x 1000, 96 dpi.
plan=(${TESSRA_PLAN_BOX:-478 320 980 718})


grab() { # name: the screen as PPM in the work folder and as PNG among the artefacts
    xwd -root -silent | xwdtopnm 2>/dev/null >"$work/$1.ppm" || die "no screenshot"
    pnmtopng <"$work/$1.ppm" >"$art/plan-undo-$1.png" 2>/dev/null
}
symbol() { # name: "count x y" of the universe's fill colour on the plan
    python3 "$here/shotdiff.py" --colour "$work/$1.ppm" "${plan[@]}" 80 73 177
}
saved() { # what: Ctrl-s, then the universe's saved position as "x y"
    cp "$show" "$work/previous.tsl"
    xdotool key --clearmodifiers ctrl+s
    for _ in $(seq 1 50); do cmp -s "$show" "$work/previous.tsl" || break; sleep 0.1; done
    cp "$show" "$art/plan-undo-$1.tsl"
    python3 - "$show" <<'PY'
import sys
import xml.etree.ElementTree as ET
p = ET.parse(sys.argv[1]).getroot().find("Universes/Universe/Plan_view/Position")
print(p.get("x"), p.get("y"))
PY
}

env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    GDK_BACKEND=x11 NO_AT_BRIDGE=1 "$bin/Tessrav4" >"$work/tessra.log" 2>&1 &
pid=$!
window "^Tessra v4 by VEK lighting" >/dev/null || die "no main window"
# The offer counts down seven seconds, then loads; the title then names the show.
main=$(window "^Tessra v4 by VEK lighting - drag" 20) || die "the offered show did not load"
sleep 1.5
grab loaded
read -r n x y <<<"$(symbol loaded)"
[ "${n:-0}" -gt 200 ] || die "the universe is not drawn on the plan (${n:-0} pixels)"
echo "universe symbol at $x, $y ($n pixels)"

# Drag it down and to the left.
xdotool mousemove "$x" "$y" sleep 0.3 mousedown 1 sleep 0.2
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((x - 12 * step)) $((y + 10 * step)) sleep 0.05
done
xdotool mouseup 1 sleep 1
grab moved
read -r n2 x2 y2 <<<"$(symbol moved)"
echo "after the drag: $x2, $y2 ($n2 pixels)"
moved=$(saved moved)
echo "saved after the drag: $moved"
[ "$moved" != "0.00 -50.00" ] || die "the drag did not move the universe"

fail=0
xdotool key --clearmodifiers ctrl+z sleep 1
grab undone
undone=$(saved undone)
echo "saved after Ctrl-z: $undone"
[ "$undone" = "0.00 -50.00" ] || { echo "FAIL: Ctrl-z left the universe at $undone"; fail=1; }
# The symbol is drawn where it was before the drag (its frame now shows the selection).
read -r n3 x3 y3 <<<"$(symbol undone)"
echo "after Ctrl-z the symbol is at $x3, $y3 ($n3 pixels)"
if [ "${n3:-0}" -lt 200 ] || [ $((x3 - x)) -gt 3 ] || [ $((x - x3)) -gt 3 ] ||
    [ $((y3 - y)) -gt 3 ] || [ $((y - y3)) -gt 3 ]; then
    echo "FAIL: after Ctrl-z the plan does not show the universe back at $x, $y"; fail=1
fi

xdotool key --clearmodifiers ctrl+shift+z sleep 1
grab redone
redone=$(saved redone)
echo "saved after Ctrl-shift-z: $redone"
[ "$redone" = "$moved" ] || { echo "FAIL: Ctrl-shift-z put the universe at $redone"; fail=1; }

kill -TERM "$pid"
if ask=$(window "^Exit$" 10); then
    xdotool windowfocus --sync "$ask" key Return
fi
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 10 s of the close"
wait "$pid"; rc=$?; pid=
[ $rc -eq 0 ] || { echo "FAIL: Tessrav4 exited with $rc"; fail=1; }
[ $fail -eq 0 ] && echo "PASS"
exit $fail
