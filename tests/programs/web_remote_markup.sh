#!/usr/bin/env bash
# A show whose network item and universe carry markup in their names is offered at start and
# loads; the web remote's lists then hand those names out as text: every answer is well-formed
# XML whose element text is the name as the show has it, with no element of the name's own.
#   web_remote_markup.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: web_remote_markup.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool python3 curl
show=$home/markup.tsl
mkdir -p "$home/.config/VEK lighting"
# The lab show with a script element in the node's name and markup in a universe's name.
sed -e 's|Name="Truss node"|Name="\&lt;script\&gt;alert(1)\&lt;/script\&gt;"|' \
    -e 's|Name="Stage sACN"|Name="Stage \&amp; \&quot;FOH\&quot; \&lt;b\&gt;"|' \
    "$here/../data/Shows/ports-and-universes.tsl" >"$show"
grep -q 'alert(1)' "$show" || { echo "FAIL: the show was not made"; exit 1; }
printf 'LastShow=%s\n' "$show" >"$home/.config/VEK lighting/Tessrav4.conf"


start
loaded=$(window "^Tessra v4 by VEK lighting - markup" 20) || die "the offered show did not load"
sleep 1
shot web-remote-markup-loaded "$loaded"

ask() { # filter output
    for _ in $(seq 1 50); do
        curl -sf --max-time 5 "http://127.0.0.1:8080/filteredlist.xml?filter=$1" -o "$2" && return 0
        sleep 0.2
    done
    return 1
}
ask 'GenericDescription%3D%3DNetwork%20Item' "$work/items.xml" || die "no network item list"
ask 'GenericDescription%3D%3DUniverse' "$work/universes.xml" || die "no universe list"
cp "$work/items.xml" "$art/web-remote-markup-items.xml"
cp "$work/universes.xml" "$art/web-remote-markup-universes.xml"

python3 - "$work/items.xml" "$work/universes.xml" <<'PY' || die "the web remote handed out markup"
import sys
import xml.etree.ElementTree as ET
# Network item names are cut to their field length; the opening tag is what matters.
want = {sys.argv[1]: "<script>alert(1)", sys.argv[2]: 'Stage & "FOH" <b>'}
ok = True
for path, name in want.items():
    root = ET.parse(path).getroot()  # raises on a document that is not well-formed
    objects = root.findall("object")
    texts = [o.text or "" for o in objects]
    print(path, texts)
    if any(len(o) for o in objects):
        print("FAIL: an object carries elements of its own")
        ok = False
    if not any(name in t for t in texts):
        print("FAIL: no object reads", repr(name))
        ok = False
sys.exit(0 if ok else 1)
PY

kill -TERM "$pid"
if q=$(window "^Exit$" 10); then
    xdotool windowfocus --sync "$q" key Return
fi
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 10 s of the close"
wait "$pid"; pid=
echo "PASS"
