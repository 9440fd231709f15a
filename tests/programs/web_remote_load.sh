#!/usr/bin/env bash
# The web remote while the show is replaced: a show of 2,000 fixtures opened through File >
# Open, then File > New, with the fixture list asked five times a second (answer_probe.py)
# all the while. Every request gets an answer (the list, or the short "busy" refusal while the
# show is replaced) within the freeze bound of freeze_bound.sh; the slowest answer of each
# phase is printed. After the load the list holds the 2,000 fixtures. The interface thread's
# speed target is held by bench/.
#   web_remote_load.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: web_remote_load.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool python3 curl
big=$home/big.tsl
mkdir -p "$home"
python3 - "$big" <<'PY'
import sys
per, count = 64, 2000
out = ['<?xml version="1.0" encoding="UTF-8"?>', '<Tessra version="4.0">', "  <Universes>"]
for u in range(1, (count + per - 1) // per + 1):
    out.append(f'    <Universe><Generic ID="{u}" Name="U{u}" Universe_Type="0" '
               'Description="Universe"/></Universe>')
out += ["  </Universes>", "  <NetworkItems/>", "  <UsedFixtures/>", "  <Fixtures>"]
for i in range(count):
    out.append(f'    <Fixture><Generic ID="{i + 1}" Name="Spot {i + 1}" Manufacturer="Acme" '
               'Type="Spot" Mode="Basic" Description="Fixture"/><Patch_Information><Patch>'
               f'<All Patch_Mode="0" Universe="{i // per + 1}" Universe_Type="0" '
               f'Address="{(i % per) * 8 + 1}"/></Patch></Patch_Information></Fixture>')
out += ["  </Fixtures>", "  <Groups/>", "  <Scenes/>", "  <DrawObjects/>", "  <Tools/>",
        "  <Layouts/>", "  <VLANs/>", "  <PSNTrackers/>", "</Tessra>"]
open(sys.argv[1], "w").write("\n".join(out) + "\n")
PY
start_show fixture-control
sleep 2

url="http://127.0.0.1:8080/filteredlist.xml?filter=GenericDescription%3D%3DFixture"
for _ in $(seq 1 50); do curl -sf --max-time 2 -o /dev/null "$url" && break; sleep 0.2; done
curl -sf --max-time 2 -o /dev/null "$url" || die "the web remote does not answer"
python3 "$here/answer_probe.py" "$url" "$work/web.txt" "$work/probe.stop" "$work/busy.txt" &
probe=$!
trap 'kill $probe 2>/dev/null; cat "$work/phases.txt" "$work/web.txt" >"$art/web-remote-load.txt" 2>/dev/null
    station_cleanup' EXIT
mark() { echo "$(date +%s.%N) $1" >>"$work/phases.txt"; }
sleep 1

mark load
open_file_dialog
xdotool windowfocus --sync "$pick" key --clearmodifiers ctrl+l sleep 0.3 type --delay 10 "$big"
xdotool sleep 0.3 key Return
window "^Tessra v4 by VEK lighting - big$" 60 >/dev/null || die "the show of 2,000 fixtures did not load"
sleep 2
curl -sf --max-time 5 "$url" -o "$work/list.xml" || die "no fixture list after the load"
n=$(grep -c "<object " "$work/list.xml")
[ "$n" -eq 2000 ] || die "the list after the load holds $n fixtures"

mark new
xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+n
# A layout kept from the default arrangement is offered ("Keep Layouts?"): No.
if q=$(window "^Layouts$" 10); then xdotool windowfocus --sync "$q" key --clearmodifiers n; fi
window "^Tessra v4 by VEK lighting$" 30 >/dev/null || die "File > New did not end"
sleep 2
mark end
touch "$work/probe.stop"
wait $probe
probe=

python3 - "$work/web.txt" "$work/phases.txt" "$freeze_ms" <<'PY' || die "the web remote did not answer within $freeze_ms ms"
import sys
probe = [tuple(map(float, l.split())) for l in open(sys.argv[1])]
phases = [(float(t), name) for t, name in (l.split() for l in open(sys.argv[2]))]
bound = float(sys.argv[3])
late = False
for (start, name), (end, _) in zip(phases, phases[1:]):
    ms = [m for t, m in probe if start <= t < end or (t < start and t + m / 1000 > start)]
    slowest = max(ms, default=-1)
    late = late or slowest >= bound
    print(f"web remote during the {name}: {len(ms)} answers, slowest {slowest:.0f} ms")
sys.exit(1 if late else 0)
PY
echo "busy answers (503) while the show was replaced: $(wc -l <"$work/busy.txt" 2>/dev/null || echo 0)"
station_end 10
echo "PASS"
