#!/usr/bin/env bash
# A show whose bidirectional ports stand in the forms the show file gives them, loaded and
# saved again by the program as a user does (the last show at start, Ctrl+S): every port
# element comes back byte for byte. Above all an Output port in Out Zero mode with a rate
# writes Type, Mode and Rate and nothing else: no RDM mode and no primary universe it never had.
#   show_port_forms.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: show_port_forms.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool python3
stage_home
# The two ports of a third-generation Wrenlet, in forms of the file format as it writes them.
cat >"$work/ports.xml" <<'PORTS'
<Port_1 Type="Output" Mode="OutZero" Rate="30"/>
<Port_2 Type="Output" Mode="Single" Rate="25" RDM="2"><Primary UniverseID="7" UniverseType="sACN"/></Port_2>
PORTS
python3 - "$home/stage.tsl" "$work/ports.xml" <<'PY'
import sys
ports = open(sys.argv[2]).read().strip().split("\n")
# Elements stand in the reverse order of their saving: the file lists them as the program will.
show = ('<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0">\n<Universes>'
        '<Universe><Generic ID="7" Name="Stage" Universe_Type="0" Description="Universe"/></Universe>'
        '</Universes>\n<NetworkItems><NetworkItem><Generic ID="21" Name="Wren" IP_Address="198.18.0.21" '
        'Description="Network Item" Item_Type="VEK Tessra Wrenlet"/><Port>'
        + "".join(ports) + '</Port></NetworkItem></NetworkItems>\n</Tessra>\n')
open(sys.argv[1], "w").write(show)
PY
start_stage
xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do grep -q "<Fixtures" "$home/stage.tsl" && break; sleep 0.2; done
cp "$home/stage.tsl" "$art/show-port-forms.tsl"
python3 - "$home/stage.tsl" "$work/ports.xml" <<'PY' || die "a port element changed on the way"
import re, sys
saved = open(sys.argv[1]).read()
ok = True
for line in open(sys.argv[2]).read().strip().split("\n"):
    name = re.match(r"<(\w+)", line).group(1)
    closed = line.endswith("</%s>" % name)
    m = re.search((r"<%s\b.*?</%s>" % (name, name)) if closed else (r"<%s\b[^>]*/>" % name), saved, re.S)
    got = re.sub(r">\s+<", "><", m.group(0)) if m else None
    good = got == line
    print(("ok: " if good else "FAIL: ") + line + ("" if good else "\n   saved: %s" % got))
    ok = ok and good
sys.exit(0 if ok else 1)
PY
kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" 2>/dev/null
pid=
echo "PASS"
