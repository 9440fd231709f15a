#!/usr/bin/env bash
# The scene and tool wizards driven as a user does. Capture Scene (Alt+S) runs "Add Scene":
# "Fixture Group" brings its group page; back on the first page, "All Fixtures" makes the
# chain Fixtures, Parameters, Scene Name again (three pages), and Finish adds the scene of
# both fixtures under the name typed. Add Tool (Alt+T) runs "Add Tool" twice: All Fixtures
# with Lock, named "All Lock" by the wizard, and a Scene tool playing "2: Intro" over 3 s,
# named "Play Scene 2: Intro"; the "Use default fade time" option is offered for Release,
# not for Lock. The saved show holds what the wizards made. Pictures of the pages are kept.
#   scene_tool_wizards.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: scene_tool_wizards.sh BINDIR}
skip() { echo "SKIP: $*"; exit 77; }
[ -n "${DISPLAY:-}" ] || skip "no X display"
for t in xdotool xwd xwdtopnm pnmtopng pngtopnm python3; do command -v $t >/dev/null || skip "$t missing"; done
[ -x "$bin/Tessrav4" ] || { echo "FAIL: $bin/Tessrav4 missing"; exit 1; }
art=${TESSRA_ARTIFACT_DIR:-$bin/../artifacts}
mkdir -p "$art"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    [ -n "${TESSRA_KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
home=$work/home
mkdir -p "$home/.config/VEK lighting" "$home/library"
cp -r "$here/../data/FixtureLibrary/." "$home/library/"
cat >"$home/stage.tsl" <<'TSL'
<?xml version="1.0" encoding="UTF-8"?>
<Tessra version="4.0"><Universes><Universe><Generic ID="1" Name="Stage" Universe_Type="0" Description="Universe"/></Universe></Universes><UsedFixtures><Fixture Manufacturer="Generic" Type="Dimmer" Mode=""/></UsedFixtures><Fixtures><Fixture><Generic ID="12" Name="Front" Manufacturer="Generic" Type="Dimmer" Mode="" Description="Fixture"/><Patch_Information><Patch><All Patch_Mode="0" Universe="1" Universe_Type="0" Address="1"/></Patch></Patch_Information></Fixture><Fixture><Generic ID="13" Name="Back" Manufacturer="Generic" Type="Dimmer" Mode="" Description="Fixture"/><Patch_Information><Patch><All Patch_Mode="0" Universe="1" Universe_Type="0" Address="2"/></Patch></Patch_Information></Fixture></Fixtures><Groups><Group><Generic ID="3" Name="Stage" Description="Group"/><FixtureIDs><Fixture ID="12"/></FixtureIDs></Group></Groups><Scenes><Scene><Generic ID="2" Name="Intro" Description="Scene" Only_Controlled_Parameters="False"/></Scene></Scenes></Tessra>
TSL
printf 'LastShow=%s\nFixtureLibraryLocation=%s\n' "$home/stage.tsl" "$home/library/fixture.txt" \
    >"$home/.config/VEK lighting/Tessrav4.conf"

. "$here/station.sh"
page() { # name: a picture of the wizard's window
    shot "scene-tool-wizards-$1" "$wiz"
}
next() { xdotool windowfocus --sync "$wiz" key --clearmodifiers Return; sleep 0.6; }

start
offer=$(window "^$home/stage.tsl\$" 15) || die "no last-show offer"
xdotool windowfocus --sync "$offer" sleep 0.2 key Return
window "^Tessra v4 by VEK lighting - stage$" 20 >/dev/null || die "the show did not load"
fail=0

at() { # x y: a click inside the wizard
    xdotool mousemove --window "$wiz" "$1" "$2" click 1
    sleep 0.5
}
radio() { at 260 $((70 + 22 * $1)); } # the n-th item of a radio page (from 0)
back() { at 280 328; }
gone() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
open_wizard() { # shortcut title: the wizard's window (a key may be lost while the window settles)
    local id
    for _ in 1 2 3; do
        xdotool windowfocus --sync "$main" sleep 0.3 key --clearmodifiers "$1"
        id=$(window "^$2\$" 5) && { echo "$id"; sleep 0.5; return 0; }
    done
    return 1
}

# Add Scene: "Fixture Group" brings its group page; back on the first page "All Fixtures"
# makes the chain Fixtures, Parameters, Scene Name again.
wiz=$(open_wizard alt+s "Add Scene") || die "Capture Scene showed no wizard"
page scene-fixtures
radio 1
next
page scene-select-group
back
radio 0
presses=0
for i in 1 2 3 4 5; do
    if [ $i -eq 3 ]; then
        page scene-name
        at 350 52 # into the name field
        xdotool key --clearmodifiers ctrl+a type "Captured"
        sleep 0.3
    fi
    next
    presses=$i
    gone "^Add Scene$" && break
done
echo "Add Scene ended after $presses pages"
[ "$presses" -eq 3 ] || { echo "FAIL: All Fixtures took $presses pages, not 3"; fail=1; }

# Add Tool: All Fixtures with Release offers the fade option; with Lock it does not.
wiz=$(open_wizard alt+t "Add Tool") || die "Add Tool showed no wizard"
page tool-type
next
page tool-select-fixture
next
page tool-action
next
next
page tool-options-release
back
back
radio 2
next
next
page tool-options-lock
next
next
next
page tool-name-lock
next
gone "^Add Tool$" || { echo "FAIL: the All Lock wizard did not end"; fail=1; }
# The third line of the options list ("Use default fade time") is there for Release only.
for o in release lock; do
    pngtopnm "$art/scene-tool-wizards-tool-options-$o.png" >"$work/options-$o.ppm" 2>/dev/null
done
read -r third _ <<<"$(python3 "$here/shotdiff.py" "$work/options-release.ppm" \
    "$work/options-lock.ppm" 250 90 500 112)"
echo "pixels of a third option line: $third"
[ "${third:-0}" -gt 50 ] || { echo "FAIL: Release and Lock offer the same options"; fail=1; }

# A Scene tool: Play Scene, "2: Intro", 3 seconds.
wiz=$(open_wizard alt+t "Add Tool") || die "Add Tool showed no second wizard"
radio 2
next
radio 1
next
page tool-select-scene
next
page tool-fade-time
at 420 36 # into the number field
xdotool key --clearmodifiers ctrl+a type "3"
sleep 0.3
page tool-fade-time-3
next
next
next
next
next
page tool-name-scene
next
gone "^Add Tool$" || { echo "FAIL: the Scene tool wizard did not end"; fail=1; }

# Saved over the loaded show, which then holds what the wizards made.
xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do grep -q "Captured" "$home/stage.tsl" && break; sleep 0.2; done
shot scene-tool-wizards-saved "$main"
cp "$home/stage.tsl" "$art/scene-tool-wizards-saved.tsl"
python3 - "$home/stage.tsl" <<'PY' || fail=1
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
ok = True
def check(what, good):
    global ok
    print(("ok: " if good else "FAIL: ") + what)
    ok = ok and good
scenes = {s.find("Generic").get("Name"): s for s in root.iter("Scene")}
captured = scenes.get("Captured")
ids = [f.get("ID") for f in captured.iter("SceneFixture")] if captured is not None else None
check(f"the captured scene holds all fixtures: {ids}", ids == ["12", "13"])
check("it has the next scene ID",
      captured is not None and captured.find("Generic").get("ID") == "3")
tools = {t.find("Generic").get("Name"): t for t in root.iter("Tool")}
print("tools:", sorted(tools))
lock = tools.get("All Lock")
check("All Lock: a fixture tool locking all fixtures, in the web view, no question",
      lock is not None and lock.find("FixtureTool").get("Fixture_Action") == "2"
      and lock.find("FixtureTool").get("Select_Type") == "0"
      and lock.find("Generic").get("Include_in_Web_View") == "True"
      and lock.find("Generic").get("Confirmation") == "False"
      and lock.find("FixtureTool").get("Use_Fade") == "False")
play = tools.get("Play Scene 2: Intro")
st = play.find("SceneTool") if play is not None else None
check("Play Scene 2: Intro plays scene 2 over 3000 ms",
      st is not None and play.find("Generic").get("Tool_Type") == "2"
      and st.get("Scene_Action") == "1" and st.get("Scene_ID") == "2"
      and st.get("Fade_Time") == "3000")
check("each new tool has an ID of its own",
      lock is not None and play is not None and
      lock.find("Generic").get("ID") != play.find("Generic").get("ID"))
sys.exit(0 if ok else 1)
PY

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 10 s"
wait "$pid"; rc=$?; pid=
[ $rc -eq 0 ] || die "Tessrav4 exited with $rc"
[ $fail -eq 0 ] && echo "PASS"
exit $fail
