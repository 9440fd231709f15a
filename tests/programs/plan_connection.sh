#!/usr/bin/env bash
# A connection between two universes on the plan view is drawn after a load, saved, and drawn
# again after the show is loaded anew. The last show (two universes and a magenta
# "Connection" between them) is offered and loads; the line must be on the plan between the
# two symbols. Ctrl-s saves it; the program is closed and started again, and the show loads
# once more: the line is drawn in the same place. Pictures are kept as artefacts.
#   plan_connection.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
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
  <DrawObjects>
    <DrawObject>
      <Generic Name="Link" Description="Draw Object" Type="Connection"/>
      <Object_Information Color="(255,0,255)"/>
      <ConnectedItems>
        <Connection Item="US1"/>
        <Connection Item="UA4"/>
      </ConnectedItems>
    </DrawObject>
  </DrawObjects>
</Tessra>
XML
printf 'LastShow=%s\n' "$show" >"$home/.config/VEK lighting/Tessrav4.conf"
# The plan view of the default layout in a main window that fills the screen (1600x1000).
plan=(${TESSRA_PLAN_BOX:-260 130 1200 880})


grab() { # name
    xwd -root -silent | xwdtopnm 2>/dev/null >"$work/$1.ppm" || die "no screenshot"
    pnmtopng <"$work/$1.ppm" >"$art/plan-connection-$1.png" 2>/dev/null
}
line() { # name: "count x y" of the connection's magenta on the plan
    python3 "$here/shotdiff.py" --colour "$work/$1.ppm" "${plan[@]}" 255 0 255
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
read -r n sx sy <<<"$(symbols loaded)"
[ "${n:-0}" -gt 400 ] || die "the universes are not drawn on the plan (${n:-0} pixels)"
read -r drawn dx dy <<<"$(line loaded)"
echo "connection pixels on the plan: ${drawn:-0} around ${dx:-?}, ${dy:-?}; symbols around $sx, $sy"
# A line from one symbol's centre to the other's: many pixels, centred where the symbols are.
[ "${drawn:-0}" -gt 100 ] || die "the loaded connection is not drawn"
[ $((dx - sx)) -le 15 ] && [ $((sx - dx)) -le 15 ] && [ $((dy - sy)) -le 15 ] &&
    [ $((sy - dy)) -le 15 ] || die "the connection lies around $dx, $dy, not between the symbols"

cp "$show" "$work/previous.tsl"
xdotool mousemove $((plan[2] - 15)) $((plan[3] - 15)) click 1 sleep 0.5
xdotool key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do cmp -s "$show" "$work/previous.tsl" || break; sleep 0.1; done
cp "$show" "$art/plan-connection-saved.tsl"
cmp -s "$show" "$work/previous.tsl" && die "Ctrl-s did not save the show"
for it in US1 UA4; do
    grep -q "<Connection Item=\"$it\"/>" "$show" || die "the saved show lost the connection to $it"
done
quit

launch
grab reloaded
read -r loaded lx ly <<<"$(line reloaded)"
echo "connection pixels after the second load: ${loaded:-0} around ${lx:-?}, ${ly:-?}"
fail=0
if [ "${loaded:-0}" -le 100 ]; then
    echo "FAIL: the connection is not drawn after the second load"; fail=1
elif [ $((lx - dx)) -gt 3 ] || [ $((dx - lx)) -gt 3 ] || [ $((ly - dy)) -gt 3 ] ||
    [ $((dy - ly)) -gt 3 ]; then
    echo "FAIL: the connection lies around $lx, $ly after the second load, not $dx, $dy"; fail=1
fi
quit
[ $fail -eq 0 ] && echo "PASS"
exit $fail
