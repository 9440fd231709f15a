#!/usr/bin/env bash
# A universe's context menu on the plan view: the show holds sACN universe 5 "Main", drawn
# at the plan's centre. A click selects it, a right click opens the menu, whose last entry
# "View Universe" opens the tab "View Main" with the universe's channels. The saved show's
# current layout lists that tab as a universe view of sACN 5. Pictures of the menu and the
# view are kept.
#   universe_view_menu.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: universe_view_menu.sh BINDIR}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3

mkdir -p "$home/.config/VEK lighting"
cat >"$home/uni.tsl" <<'TSL'
<?xml version="1.0" encoding="UTF-8"?>
<Tessra version="4.0"><Universes><Universe><Generic ID="5" Name="Main" Universe_Type="0" Description="Universe"/></Universe></Universes></Tessra>
TSL
last_show "$home/uni.tsl"
screen() { xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"$art/$1.png" 2>/dev/null; }

start
offer=$(window "^$home/uni.tsl\$" 15) || die "no last-show offer"
xdotool windowfocus --sync "$offer" sleep 0.2 key Return
window "^Tessra v4 by VEK lighting - uni$" 20 >/dev/null || die "the show did not load"
sleep 1

# The symbol at the plan's centre (default layout at 1600x1000): select it, then the menu.
xdotool mousemove 720 490 sleep 0.3 mousemove 729 499 sleep 0.5 click 1 sleep 0.5 click 3
menu_up
screen universe-menu
xdotool key --clearmodifiers Up Return # the last entry
sleep 1.5
screen universe-view
xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do grep -q "View Main" "$home/uni.tsl" && break; sleep 0.2; done
cp "$home/uni.tsl" "$art/universe-view-saved.tsl"
fail=0
python3 - "$home/uni.tsl" <<'PY' || fail=1
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
tabs = [(t.get("Name"), t.get("Type"), t.get("Universe_ID"), t.get("Universe_Type"))
        for t in root.iter("TabInfo")]
print("tabs:", tabs)
if ("View Main", "tsUniverseCanvas", "5", "0") not in tabs:
    print("FAIL: no universe view tab \"View Main\" of sACN 5")
    sys.exit(1)
print("ok: View Universe opened the view of sACN 5 as \"View Main\"")
PY

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 10 s"
wait "$pid"; rc=$?; pid=
[ $rc -eq 0 ] || die "Tessrav4 exited with $rc"
[ $fail -eq 0 ] && echo "PASS"
exit $fail
