#!/usr/bin/env bash
# The web remote on a hostile show network. Host A (198.18.0.1) runs Tessrav4 with a show of
# one fixture; host B (198.18.0.2) holds 80 connections that trickle a request that never
# ends and 1,000 that send nothing, opening again any the program closes; host C
# (198.18.0.3), the phone, meanwhile sends 60 requests, of which at least 57 must be
# answered. A change without the page's header and a request naming another host are
# refused with 403, and the page in headless Chromium on host C still saves a note, which
# the program then hands back.
#   web_remote_hostile_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: web_remote_hostile_lab.sh BINDIR}
. "$(dirname "$0")/lab_host.sh"
lab_init twrh Tessrav4 -- python3 curl chromedriver
chromium=/usr/bin/chromium
[ -x "$chromium" ] || skip "chromium missing"
/usr/bin/python3 -c "import selenium" 2>/dev/null || skip "python3-selenium missing"
peer=$src/tools/http-peer/http_peer.py
url=http://198.18.0.1:8080
cleanup() { lab_down flood tessra; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() { echo "FAIL: $*"; tail -n 30 "$work/tessra.log"; exit 1; }

lab_up 3

lab_display

# A show of one fixture of the test library.
mkdir -p "$home/.config/VEK lighting" "$home/.local" "$home/library"
cp -r "$here/../data/FixtureLibrary/." "$home/library/"
cat >"$home/stage.tsl" <<'TSL'
<?xml version="1.0" encoding="UTF-8"?>
<Tessra version="4.0"><Universes><Universe><Generic ID="1" Name="Stage" Universe_Type="0" Description="Universe"/></Universe></Universes><UsedFixtures><Fixture Manufacturer="Generic" Type="Dimmer" Mode=""/></UsedFixtures><Fixtures><Fixture><Generic ID="12" Name="Spot" Manufacturer="Generic" Type="Dimmer" Mode="" Description="Fixture"/><Patch_Information Patch="s1.1"/></Fixture></Fixtures></Tessra>
TSL
printf 'LastShow=%s\nFixtureLibraryLocation=%s\n' "$home/stage.tsl" "$home/library/fixture.txt" \
    >"$home/.config/VEK lighting/Tessrav4.conf"
lab_tessra LC_ALL=C.UTF-8 LANG=C.UTF-8
shot() { # name
    X xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$art/web-remote-hostile-$1.png" 2>/dev/null
}
lab_open_last_show "$home/stage.tsl" stage
list() { onC curl -s --max-time 5 "$url/filteredlist.xml?filter=GenericDescription%3D%3DFixture"; }
for _ in $(seq 1 50); do list | grep -q 'object_id="12"' && break; sleep 0.2; done
list | grep -q 'object_id="12"' || die "the phone does not see fixture 12"

fail=0
onB sh -c 'echo $$ >"$1"; exec python3 "$2" flood 198.18.0.1 8080 --trickle 80 --idle 1000 \
    --seconds 40' flood "$work/flood.pid" "$peer" >"$work/flood.log" 2>&1 &
sleep 2
echo "$SECONDS s: connections of the peer the program holds: $(onA ss -tnH state established '( sport = :8080 )' | grep -c 198.18.0.2)"
onA ss -ltnH '( sport = :8080 )'

onC timeout 50 python3 "$peer" probe 198.18.0.1 8080 --count 60 --interval 0.1 --timeout 5 \
    >"$work/probe.log" 2>&1
cat "$work/probe.log"
answered=$(sed -n 's/^answered \([0-9]*\) of 60.*/\1/p' "$work/probe.log")
[ -n "$answered" ] && [ "$answered" -ge 57 ] ||
    { echo "FAIL: ${answered:-no} requests of 60 answered under the flood (57 needed)"; fail=1; }

code() { onC curl -s -o /dev/null -w '%{http_code}' --max-time 5 "$@"; }
c=$(code "$url/command.xml?object_type=Fixture&object_id=12&action=release")
[ "$c" = 403 ] || { echo "FAIL: a change without the page's header got $c, not 403"; fail=1; }
c=$(code -H "X-Tessra-Remote: 1" -H "Host: show.example:8080" \
    "$url/command.xml?object_type=Fixture&object_id=12&action=release")
[ "$c" = 403 ] || { echo "FAIL: a change naming another host got $c, not 403"; fail=1; }
c=$(code -H "Host: show.example" "$url/filteredlist.xml?filter=GenericDescription%3D%3DFixture")
[ "$c" = 403 ] || { echo "FAIL: a list naming another host got $c, not 403"; fail=1; }

echo "$SECONDS s: probes done"
note="from the phone $$"
out=$(onC timeout 60 "$here/web_remote_phone.py" "$url/" "$chromium" "$work/profile" "$note" 2>&1)
echo "page: $out"
[ "$out" = saved ] || { echo "FAIL: the page did not save the note"; fail=1; }
got=$(onC curl -s --max-time 5 "$url/note.xml?object_id=12&command_type=get")
echo "$got" | grep -q "note_name=\"$note\"" ||
    { echo "FAIL: the program holds another note: $got"; fail=1; }
shot end
echo "$SECONDS s: page done"
stop "$work/flood.pid"
cat "$work/flood.log"

echo "$SECONDS s: flood stopped"
# A clean end; a close that asks "Save Changes?" is answered.
pid=$(cat "$work/tessra.pid")
kill -TERM "$pid"
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    if ask=$(X timeout 5 xdotool search --onlyvisible --name "^Exit$" 2>/dev/null | head -n1) && [ -n "$ask" ]; then
        X xdotool windowfocus "$ask" mousemove --window "$ask" 20 20 sleep 0.3 key Return
    fi
    sleep 0.2
done
kill -0 "$pid" 2>/dev/null && { echo "FAIL: Tessrav4 did not end within 10 s of the close"; fail=1; }
echo "$SECONDS s: program ended"
[ $fail -eq 0 ] && echo "PASS" || tail -n 20 "$work/tessra.log"
exit $fail
