#!/usr/bin/env bash
# A connection between two universes on the plan view is drawn, saved, and drawn again after
# the show is loaded anew. The last show (two universes) is offered and loads; xdotool selects
# both symbols with a selection rectangle and adds a red "Connection" through the Add Draw
# Object wizard (key O). Ctrl-s saves it; the program is closed and started again, and the
# show loads once more. The red line must be on the plan both times, in the same place.
# Pictures are kept as artefacts.
#   plan_connection.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
# Not registered yet: the keys below do not choose "Connection" and "Red" in the wizard, and
# the plan's red axes count among the red pixels.
set -u
bin=${1:?usage: plan_connection.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3
show=$home/conn.tsl
mkdir -p "$home/.config/VEK lighting"
cat >"$show" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Tessra version="4.0">
  <Universes>
    <Universe>
      <Generic ID="1" Name="Stage" Universe_Type="0" Description="Universe"/>
      <Plan_view>
        <Position x="-150.00" y="-100.00"/>
      </Plan_view>
    </Universe>
    <Universe>
      <Generic ID="4" Name="Truss" Universe_Type="1" Description="Universe"/>
      <Plan_view>
        <Position x="100.00" y="80.00"/>
      </Plan_view>
    </Universe>
  </Universes>
  <NetworkItems/>
  <DrawObjects/>
</Tessra>
XML
printf 'LastShow=%s\n' "$show" >"$home/.config/VEK lighting/Tessrav4.conf"
plan=(${TESSRA_PLAN_BOX:-478 320 980 718})


grab() { # name
    xwd -root -silent | xwdtopnm 2>/dev/null >"$work/$1.ppm" || die "no screenshot"
    pnmtopng <"$work/$1.ppm" >"$art/plan-connection-$1.png" 2>/dev/null
}
red() { # name: "count x y" of red pixels on the plan
    python3 "$here/shotdiff.py" --colour "$work/$1.ppm" "${plan[@]}" 255 0 0
}
symbols() { # name: "count x y" of the universes' fill colour on the plan
    python3 "$here/shotdiff.py" --colour "$work/$1.ppm" "${plan[@]}" 80 73 177
}
launch() { # the last show is offered and loads
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        GDK_BACKEND=x11 NO_AT_BRIDGE=1 "$bin/Tessrav4" >>"$work/tessra.log" 2>&1 &
    pid=$!
    window "^Tessra v4 by VEK lighting" >/dev/null || die "no main window"
    main=$(window "^Tessra v4 by VEK lighting - conn" 20) || die "the offered show did not load"
    sleep 1.5
}
quit() {
    kill -TERM "$pid"
    if ask=$(window "^Exit$" 10); then
        xdotool windowfocus --sync "$ask" key Return
    fi
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 10 s of the close"
    wait "$pid"; rc=$?; pid=
    [ $rc -eq 0 ] || die "Tessrav4 exited with $rc"
}

launch
grab loaded
read -r n _ <<<"$(symbols loaded)"
[ "${n:-0}" -gt 400 ] || die "the universes are not drawn on the plan (${n:-0} pixels)"
read -r before _ <<<"$(red loaded)"

# A click on empty plan gives it the keyboard, then both universes in a selection rectangle
# from corner to corner.
xdotool mousemove $((plan[0] + 10)) $((plan[1] + 30)) click 1 sleep 0.5
xdotool mousemove $((plan[0] + 10)) $((plan[1] + 30)) mousedown 1 sleep 0.2
for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((plan[0] + 10 + (plan[2] - plan[0] - 20) * step / 10)) \
        $((plan[1] + 30 + (plan[3] - plan[1] - 40) * step / 10)) sleep 0.05
done
xdotool mouseup 1 sleep 0.5
# Add Draw Object: "Connection" (last kind), "Red" (first colour), the name as offered.
xdotool key o
wiz=$(window "^Add Draw Object$" 10) || die "no draw-object wizard"
xdotool windowfocus --sync "$wiz" sleep 0.5 key End sleep 0.2 key alt+n sleep 0.5 \
    key Home sleep 0.2 key alt+n sleep 0.5 key alt+f sleep 1
# A click on empty plan clears the selection, so the line shows its own colour.
xdotool mousemove $((plan[2] - 15)) $((plan[3] - 15)) click 1 sleep 1
grab drawn
read -r drawn dx dy <<<"$(red drawn)"
echo "red pixels on the plan: ${before:-0} before, ${drawn:-0} with the connection"
[ "${drawn:-0}" -gt $((${before:-0} + 40)) ] || die "the connection is not drawn"

cp "$show" "$work/previous.tsl"
xdotool key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do cmp -s "$show" "$work/previous.tsl" || break; sleep 0.1; done
cp "$show" "$art/plan-connection-saved.tsl"
grep -q 'ConnectedItems' "$show" || die "the saved show holds no connection"
quit

launch
grab reloaded
read -r loaded lx ly <<<"$(red reloaded)"
echo "red pixels on the plan after the load: ${loaded:-0} around ${lx:-?}, ${ly:-?}"
fail=0
if [ "${loaded:-0}" -le $((${before:-0} + 40)) ]; then
    echo "FAIL: the loaded connection is not drawn"; fail=1
elif [ $((lx - dx)) -gt 3 ] || [ $((dx - lx)) -gt 3 ] || [ $((ly - dy)) -gt 3 ] ||
    [ $((dy - ly)) -gt 3 ]; then
    echo "FAIL: the loaded connection lies around $lx, $ly, not $dx, $dy"; fail=1
fi
quit
[ $fail -eq 0 ] && echo "PASS"
exit $fail
