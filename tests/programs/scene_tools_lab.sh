#!/usr/bin/env bash
# Scenes and tools on the wire, run from the web remote. Host A (198.18.0.1) runs Tessrav4
# with a show of one three-channel fixture patched to port A of the maker's node 4711 and
# four scene tools; host B (198.18.0.2) runs the simulated node (tessra-nodesim) and tshark;
# host C (198.18.0.3) is the phone. The page's tool list in headless Chromium holds the three
# tools with Include in Web View on, not the hidden one, and a tap on "Hold" plays a scene of 100, 100, 100 at once; the hidden
# tool's request (a scene of 7s) runs nothing; "Intro" plays 200, 0, -1 over 2000 ms: the
# take-over stream's 0x50 values at those addresses step in 50 ms ticks over about 2 s to 200
# and 0 while the third stays 100; "Release Intro" fades over 1000 ms and ends with the
# mask bits of the three addresses clear. Last, a click on the tool-bar button of "Seven"
# (play the scene of 7s, with Confirmation) shows the question and runs nothing, nor does a
# second click; Yes plays 7, 7, 7. Pictures of the question are kept.
#   scene_tools_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: scene_tools_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tscn Tessrav4 tessra-nodesim -- tshark python3 curl chromedriver
chromium=/usr/bin/chromium
[ -x "$chromium" ] || skip "chromium missing"
/usr/bin/python3 -c "import selenium" 2>/dev/null || skip "python3-selenium missing"
url=http://198.18.0.1:8080
cleanup() { lab_down tshark tessra sim; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() { echo "FAIL: $*"; tail -n 30 "$work/tessra.log"; exit 1; }

lab_up 3

lab_display
lab_device tolva 4711 "Stage Node"
onB sh -c 'echo $$ >"$1"; exec tshark -i eth0 -f "udp dst port 6517 and dst host 198.18.0.2" \
    -w "$2"' _ "$work/tshark.pid" "$work/wire.pcap" >"$work/tshark.log" 2>&1 &
tshark_listening "$work/tshark.log"

# Scenes 1 "Base" (100, 100, 100), 2 "Intro" (200, 0, -1) and 3 "Seven" (7, 7, 7); tools 1
# Hold (play 1 at once), 2 Intro (play 2 over 2 s), 3 Hidden (play 3, not in the web view),
# 4 Release Intro (release 2 over 1 s).
mkdir -p "$home/.config/VEK lighting" "$home/.local" "$home/library"
cp -r "$here/../data/FixtureLibrary/." "$home/library/"
scene() { # id name v1 v2 v3
    printf '<Scene><Generic ID="%s" Name="%s" Description="Scene" Only_Controlled_Parameters="False"/><SceneFixtures><SceneFixture ID="12" ParameterCount="3" Val1="%s" Val2="%s" Val3="%s"/></SceneFixtures></Scene>' "$@"
}
tool() { # id name web action scene fade [more Generic attributes]
    printf '<Tool><Generic ID="%s" Name="%s" Description="Tool" Include_in_Web_View="%s" Tool_Type="2"%s/><SceneTool Scene_Action="%s" Scene_ID="%s" Fade_Time="%s"/></Tool>' \
        "$1" "$2" "$3" "${7:-}" "$4" "$5" "$6"
}
{
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0">'
    printf '<UsedFixtures><Fixture Manufacturer="Generic" Type="RGB Par" Mode="3ch"/></UsedFixtures>'
    printf '<Fixtures><Fixture><Generic ID="12" Name="Par" Manufacturer="Generic" Type="RGB Par" Mode="3ch" Description="Fixture"/><Patch_Information><Patch><All Patch_Mode="1" Node_ID="4711" Port="0" Address="1"/></Patch></Patch_Information></Fixture></Fixtures>'
    printf '<Scenes>%s%s%s</Scenes>' "$(scene 1 Base 100 100 100)" "$(scene 2 Intro 200 0 -1)" \
        "$(scene 3 Seven 7 7 7)"
    printf '<Tools>%s%s%s%s%s</Tools>' "$(tool 1 Hold True 1 1 0)" "$(tool 2 Intro True 1 2 2000)" \
        "$(tool 3 Hidden False 1 3 0)" "$(tool 4 'Release Intro' True 0 2 1000)" \
        "$(tool 5 Seven False 1 3 0 ' Confirmation="True" Button_Colour="(255,0,255)"')"
    printf '</Tessra>\n'
} >"$home/stage.tsl"
printf 'LastShow=%s\nFixtureLibraryLocation=%s\n' "$home/stage.tsl" "$home/library/fixture.txt" \
    >"$home/.config/VEK lighting/Tessrav4.conf"
lab_tessra LC_ALL=C.UTF-8 LANG=C.UTF-8
shot() { # name
    X xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$art/scene-tools-$1.png" 2>/dev/null
}
lab_open_last_show "$home/stage.tsl" stage

list() { onC curl -s --max-time 5 "$url/filteredlist.xml?filter=GenericDescription%3D%3D$1"; }
for _ in $(seq 1 100); do list Network%20Item | grep -q 'object_id="4711"' && break; sleep 0.3; done
list Network%20Item | grep -q 'object_id="4711"' || die "the node was not found"
sleep 2 # online, and its ports read

fail=0
tools=$(list Tool | grep -o 'object_id="[0-9]*"' | tr -dc '0-9\n' | sort -n | tr '\n' ' ')
echo "tools on the phone: $tools"
[ "$tools" = "1 2 4 " ] || { echo "FAIL: the phone lists tools '$tools', not '1 2 4 '"; fail=1; }

run() { # tool id: the page's request; prints the local time it was sent
    date +%s.%N
    onC curl -s -o /dev/null --max-time 5 -H "X-Tessra-Remote: 1" \
        "$url/command.xml?object_type=Tool&object_id=$1&action=execute"
}
# The page: its Tools tab, then a tap on Hold.
t_hold=$(date +%s.%N)
page=$(onC timeout 60 "$here/web_remote_tools.py" "$url/" "$chromium" "$work/profile" 1 2>&1)
echo "page: $page"
[ "$(echo "$page" | head -n1)" = "1. Hold|2. Intro|4. Release Intro" ] ||
    { echo "FAIL: the page lists other tools"; fail=1; }
[ "$(echo "$page" | tail -n1)" = ran ] || { echo "FAIL: the page did not run Hold"; fail=1; }
sleep 1.5
t_hidden=$(run 3); sleep 1.5
# A fade follows the ticks' elapsed time: a busy machine may end it late, never early.
t_intro=$(run 2); sleep $((2 + freeze_ms / 1000))
t_release=$(run 4); sleep $((1 + freeze_ms / 1000))

# The tool bar's magenta button is Seven's; the tool objects' buttons follow the standard
# tools, below them: the bar scrolls.
X xdotool mousemove 1500 150 click --repeat 40 --delay 30 5
sleep 0.5
X xwd -root -silent | xwdtopnm 2>/dev/null >"$work/bar.ppm"
read -r n cx cy <<<"$(python3 "$here/shotdiff.py" --colour "$work/bar.ppm" 0 0 1600 1000 255 0 255)"
echo "magenta pixels of Seven's button: $n at ${cx:-?},${cy:-?}"
[ "${n:-0}" -gt 200 ] || { shot no-button; die "no button for the tool Seven"; }
t_click=$(date +%s.%N)
X xdotool mousemove "$cx" "$cy" click 1
question=$(window "^Warning$" 10) || { shot no-question; die "Seven asked nothing"; }
X xwd -id "$question" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$art/scene-tools-question.png" 2>/dev/null
# Moved off the button, which it covers, for a second click while it is open.
X xdotool windowmove --sync "$question" 300 500
sleep 1
X xdotool mousemove "$cx" "$cy" click 1
sleep 1.5
window "^Warning$" 2 >/dev/null || { echo "FAIL: the second click closed the question"; fail=1; }
shot question-raised
eval "$(X xdotool getwindowgeometry --shell "$question")"
t_yes=$(date +%s.%N)
# Yes is the right one of its two buttons, Cancel and Yes.
X xdotool mousemove --window "$question" $((WIDTH - 55)) $((HEIGHT - 28)) click 1
sleep 2
shot end
stop "$work/tshark.pid" >/dev/null
onB tshark -r "$work/wire.pcap" -T fields -e frame.time_epoch -e data.data \
    >"$work/wire.txt" 2>/dev/null
echo "$(wc -l <"$work/wire.txt") datagrams to the node"

python3 - "$work/wire.txt" "$t_hold" "$t_hidden" "$t_intro" "$t_release" "$t_click" "$t_yes" "$freeze_ms" <<'PY' || fail=1
import sys
rows = []
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) != 2:
        continue
    data = bytes.fromhex(parts[1].replace(":", ""))
    # The take-over packet: opcode 0x50 at offset 7, port byte 8, 512 values, 64 mask bytes.
    if len(data) == 588 and data[7] == 0x50 and data[8] == 0:
        values = list(data[12:15])
        mask = [bool(data[524] >> i & 1) for i in range(3)]
        rows.append((float(parts[0]), values, mask))
hold, hidden, intro, release, click, yes = (float(t) for t in sys.argv[2:8])
freeze = float(sys.argv[8]) / 1000
ok = True
def check(what, good):
    global ok
    print(("ok: " if good else "FAIL: ") + what)
    ok = ok and good
def between(a, b):
    return [r for r in rows if a <= r[0] < b]
def last_before(t):
    got = [r for r in rows if r[0] < t]
    return got[-1] if got else None
print(f"{len(rows)} take-over packets for port A")
base = last_before(hidden)
check(f"Hold puts 100, 100, 100 with the mask bits set: {base and base[1:]}",
      base is not None and base[1] == [100, 100, 100] and base[2] == [True, True, True])
check("the hidden tool's request changes nothing",
      all(r[1] == [100, 100, 100] for r in between(hidden, intro)) and
      len(between(hidden, intro)) > 0)
fade = between(intro, release)
firsts = [r[1][0] for r in fade]
reached = [r[0] for r in fade if r[1][0] == 200 and r[1][1] == 0]
steps = sorted(set(firsts))
start_move = next((r[0] for r in fade if r[1][0] != 100), None)
duration = reached[0] - start_move if reached and start_move else -1
print(f"Intro: {len(steps)} distinct values of address 1, 200 reached {duration:.2f} s after the first step")
check("Intro steps up to 200 and down to 0 over 2 s, later only by a busy machine",
      len(steps) >= 10 and 1.6 <= duration <= 2 + freeze and firsts == sorted(firsts))
check("the -1 address keeps its byte and its mask bit",
      all(r[1][2] == 100 and r[2][2] for r in fade))
end = last_before(click)
check(f"Release Intro ends with the mask bits clear: {end and end[1:]}",
      end is not None and end[2] == [False, False, False])
rel = between(release, click)
check("the release fades (values between the scene's and the end)",
      len({tuple(r[1]) for r in rel}) >= 5)
check("nothing runs while the question is open, also after a second click",
      all(r[1] != [7, 7, 7] for r in between(click, yes)))
after = last_before(yes + 5)
check(f"Yes plays Seven: {after and after[1:]}",
      after is not None and after[0] > yes and after[1] == [7, 7, 7] and all(after[2]))
sys.exit(0 if ok else 1)
PY

pid=$(cat "$work/tessra.pid")
kill -TERM "$pid"
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    if ask=$(X xdotool search --onlyvisible --name "^Exit$" 2>/dev/null | head -n1) && [ -n "$ask" ]; then
        X xdotool windowfocus "$ask" mousemove --window "$ask" 20 20 sleep 0.3 key Return
    fi
    sleep 0.2
done
[ $fail -eq 0 ] && echo "PASS" || tail -n 20 "$work/tessra.log"
exit $fail
