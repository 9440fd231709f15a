#!/usr/bin/env bash
# A show whose node ports name universes of its own Universes section is offered at start
# (it was the last show), loads when the offer's countdown ends, and is saved with Ctrl+S and
# again when the window closes (the "Save Changes?" question answered Yes). The saved file
# must hold exactly the show's three universes, each with its name and plan-view position, and
# the node whose ports still name them. A picture of the loaded show is kept.
#   show_universes.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: show_universes.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool python3
show=$home/gala.tsl
mkdir -p "$home/.config/VEK lighting"
cp "$here/../data/Shows/ports-and-universes.tsl" "$show"
printf 'LastShow=%s\n' "$show" >"$home/.config/VEK lighting/Tessrav4.conf"


env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    GDK_BACKEND=x11 NO_AT_BRIDGE=1 "$bin/Tessrav4" >"$work/tessra.log" 2>&1 &
pid=$!
main=$(window "^Tessra v4 by VEK lighting") || die "no main window"
# The offer counts down seven seconds, then loads; the title then names the show.
loaded=$(window "^Tessra v4 by VEK lighting - gala" 20) || die "the offered show did not load"
sleep 1
shot show-universes-loaded "$loaded"
cp "$show" "$work/before.tsl"
xdotool windowfocus --sync "$loaded" key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do cmp -s "$show" "$work/before.tsl" || break; sleep 0.1; done
cmp -s "$show" "$work/before.tsl" && die "Ctrl+S did not write the show"
cp "$show" "$art/show-universes-saved.tsl"

# Closing asks "Save Changes?"; Yes saves once more.
kill -TERM "$pid"
if ask=$(window "^Exit$" 10); then
    xdotool windowfocus --sync "$ask" key Return
fi
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 10 s of the close"
wait "$pid"; rc=$?; pid=
[ $rc -eq 0 ] || die "Tessrav4 exited with $rc"

python3 - "$show" "$art/show-universes-saved.tsl" <<'PY'
import sys
import xml.etree.ElementTree as ET
want = {("0", "1"): ("Stage sACN", 300.0, 200.0), ("1", "5"): ("Truss Art-Net", -40.0, 75.0),
        ("0", "9"): ("Spare", 620.0, 410.0)}
ok = True
for path in sys.argv[1:]:
    root = ET.parse(path).getroot()
    universes = root.find("Universes").findall("Universe")
    seen = {}
    for u in universes:
        g = u.find("Generic")
        key = (g.get("Universe_Type"), g.get("ID"))
        p = u.find("Plan_view/Position")
        seen.setdefault(key, []).append(
            (g.get("Name"), float(p.get("x")) if p is not None else None,
             float(p.get("y")) if p is not None else None))
    print(path, "universes:", seen)
    for key, (name, x, y) in want.items():
        if seen.get(key) != [(name, x, y)]:
            print("FAIL: universe", key, "is", seen.get(key), "not", [(name, x, y)])
            ok = False
    if len(universes) != len(want):
        print("FAIL:", len(universes), "universes, the show has", len(want))
        ok = False
    items = root.find("NetworkItems").findall("NetworkItem")
    named = sorted((e.tag, e.find("Primary").get("UniverseID"), e.find("Primary").get("UniverseType"))
                   for i in items for e in i.iter() if e.tag.startswith("Output") and e.find("Primary") is not None)
    print(path, "ports:", named)
    if len(items) != 1 or [n[1:] for n in named[:3]] != [("1", "sACN"), ("1", "sACN"), ("5", "Art-Net")]:
        print("FAIL: the node and its ports did not come back")
        ok = False
sys.exit(0 if ok else 1)
PY
status=$?
[ $status -eq 0 ] && echo "PASS"
exit $status
