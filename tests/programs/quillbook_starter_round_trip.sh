#!/usr/bin/env bash
# The starter library through Quillbook into Tessrav4, as a new user does it. A first start of
# Tessrav4 with an empty home copies the starter library into the documents folder. Quillbook
# opens that fixture.txt (Library > Open), adds a type "Quill Fog" to the Generic types with
# three modes ("1 ch", "2 ch" and "3 ch": one, two and three channels) typed into its page,
# and saves with Ctrl-s typed in the page: no dialog, no box; the file stays where it was, only the new type's
# lines are added. A freshly started Tessrav4 offers the three modes in Add Fixture's search,
# and a fixture of the first patched to 1.1 is in the saved show. Pictures are kept.
#   quillbook_starter_round_trip.sh BINDIR   (in a private network namespace, on $DISPLAY)
set -u
bin=${1:?usage: quillbook_starter_round_trip.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3
[ -x "$bin/Quillbook" ] || die "$bin/Quillbook missing"
mkdir -p "$home/.config"
fail=0
qlog=$work/quillbook.log
keys() { xdotool windowfocus --sync "$1" key --clearmodifiers --delay 120 "${@:2}"; sleep 0.4; }
stop_pid() {
    kill -TERM "$pid"
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && die "the program did not end within 10 s of SIGTERM"
    wait "$pid"
    pid=
}

# A first start: the starter library is copied into the documents folder.
launch_tessra
window "^Tessra v4 by VEK lighting" 60 >/dev/null || die "no main window at the first start"
for _ in $(seq 1 50); do
    library=$(find "$home" -path "*/Tessra Files/Fixture Library/fixture.txt" | head -n1)
    [ -n "$library" ] && break
    sleep 0.2
done
[ -n "$library" ] || die "the starter library was not copied"
stop_pid
cp "$library" "$work/fixture.orig"
echo "ok: the starter library is at $library"

# Quillbook: open it, add the type with three modes to the Generic types, save.
env HOME="$home" XDG_CONFIG_HOME="$home/.config" GDK_BACKEND=x11 NO_AT_BRIDGE=1 \
    GSETTINGS_BACKEND=memory "$bin/Quillbook" >"$qlog" 2>&1 &
pid=$!
qb=$(window "^Quillbook " 30) || die "no Quillbook window"
sleep 1.5
keys "$qb" ctrl+o
dlg=$(window "^Load Library$" 10) || die "Library > Open showed no dialog"
xdotool windowfocus --sync "$dlg" key --clearmodifiers ctrl+l sleep 0.3 type --delay 20 "$library"
xdotool sleep 0.3 key Return
for _ in $(seq 1 100); do # the window under it takes no clicks while it is up
    xdotool search --onlyvisible --name "^Load Library$" >/dev/null 2>&1 || break
    sleep 0.2
done
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$qb")"
qh=$HEIGHT
button() { # 1..5: the buttons' row under the splitter, left to right
    local x
    case $1 in 1) x=80 ;; 2) x=225 ;; 3) x=370 ;; 4) x=475 ;; 5) x=540 ;; esac
    xdotool mousemove --window "$qb" "$x" $((qh - 27)) click 1
    sleep 0.6
}
# The page's value cells: Type is its third row, Mode its fourth.
value() { # row text: a click into the value, the old text replaced, Return takes it
    xdotool mousemove --window "$qb" 960 $((20 + 22 * $1)) click 1 sleep 0.4 \
        key --clearmodifiers ctrl+a sleep 0.2 type --delay 40 "$2"
    xdotool sleep 0.2 key Return sleep 0.5
}
traced() { # text: waits up to 5 s for the trace line
    for _ in $(seq 1 25); do grep -qxF "$1" "$qlog" && return 0; sleep 0.2; done
    echo "FAIL: Quillbook did not show \"$1\""; fail=1; return 1
}
# Each mode is a new fixture of Generic's (Add Fixture puts it first): 3, 2, then 1 channel.
for n in 3 2 1; do
    xdotool mousemove --window "$qb" 40 45 click 1 sleep 0.4
    keys "$qb" Home
    traced "Selected: Generic"
    button 2 # Add Fixture
    value 3 "Quill Fog"
    value 4 "$n ch"
    button 2 # Add Parameter: the first channel
    for _ in $(seq 2 "$n"); do button 1; done # Add Parameter after it
done
# The keys are in the page (Add put them there): Ctrl-s saves from there too.
shot quillbook-starter-edited "$qb"
keys "$qb" ctrl+s
sleep 1
window "^(Quillbook|Message|Error|Save Manufacturer|Export Library to Folder)$" 2 >/dev/null &&
    { shot quillbook-starter-unexpected "$(window "^(Quillbook|Message|Error|Save Manufacturer|Export Library to Folder)$" 1)"
      die "the save asked or told something"; }
for _ in $(seq 1 50); do grep -q "Quill Fog" "$library" && break; sleep 0.2; done
stop_pid
cp "$library" "$art/quillbook-starter-fixture.txt"
python3 - "$work/fixture.orig" "$library" <<'PY' || fail=1
import sys
orig, saved = (open(p, "rb").read() for p in sys.argv[1:3])
print("saved", len(saved), "bytes, was", len(orig))
modes = [line for line in saved.split(b"\n") if line.startswith(b"fixture = Quill Fog")]
print("new types:", modes)
ok = modes == [b'fixture = Quill Fog, "1 ch"', b'fixture = Quill Fog, "2 ch"', b'fixture = Quill Fog, "3 ch"']
ok = ok and saved.count(b"parameter = New parameter") == 6
# The fifteen starter types, byte for byte, after the new ones.
ok = ok and saved.endswith(orig[orig.index(b"fixture = Dimmer 8 bit") - 2:]) and b"\r" not in saved
sys.exit(0 if ok else 1)
PY
ls "$(dirname "$library")"
[ "$(ls "$(dirname "$library")" | tr '\n' ' ')" = "fixture.txt parameter.txt test.txt " ] ||
    { echo "FAIL: the save made other files"; fail=1; }

# A fresh Tessrav4: the three modes in Add Fixture's search; the first one patched to 1.1.
cat >"$home/stage.tsl" <<'TSL'
<?xml version="1.0" encoding="UTF-8"?>
<Tessra version="4.0"><Universes><Universe><Generic ID="1" Name="Main" Universe_Type="0" Description="Universe"/></Universe></Universes></Tessra>
TSL
conf="$home/.config/VEK lighting/Tessrav4.conf"
grep -v '^LastShow=' "$conf" >"$work/conf" 2>/dev/null
printf 'LastShow=%s\n' "$home/stage.tsl" >>"$work/conf"
cp "$work/conf" "$conf"
launch_tessra
main=$(window "^Tessra v4 by VEK lighting" 60) || die "no main window"
offer=$(window "^$home/stage.tsl\$" 15) || die "no last-show offer"
xdotool windowfocus --sync "$offer" sleep 0.2 key Return
window "^Tessra v4 by VEK lighting - stage$" 20 >/dev/null || die "the show did not load"
open_add_fixture
at() { xdotool mousemove --window "$wiz" "$1" "$2" click 1; sleep 0.5; }
xdotool windowfocus --sync "$wiz" key --clearmodifiers Return # "Search a fixture" is preset
sleep 0.8
at 330 120
xdotool type --delay 80 "quill"
sleep 1.2
shot quillbook-starter-add-fixture "$wiz"
xwd -id "$wiz" -silent 2>/dev/null | xwdtopnm >"$work/search.ppm" 2>/dev/null
# The list's rows under the search field (x 250 to 510): three entries hold text.
python3 - "$work/search.ppm" <<'PY' || { echo "FAIL: Add Fixture does not offer the three modes"; fail=1; }
import sys
data = open(sys.argv[1], "rb").read()
w, h, top = (int(v) for v in data.split(maxsplit=4)[1:4])
px = data[len(data) - w * h * 3:]
def inked(y):
    row = [px[(y * w + x) * 3:(y * w + x) * 3 + 3] for x in range(252, 500)]
    base = max(set(row), key=row.count)
    return sum(1 for c in row if sum(abs(a - b) for a, b in zip(c, base)) > 150)
rows, run = [], 0
for y in range(60, min(h, 230)):
    if inked(y) > 3:
        run += 1
    elif run:
        rows.append(run)
        run = 0
print("text rows in the list:", rows)
sys.exit(0 if len([r for r in rows if r >= 5]) == 3 else 1)
PY
xdotool mousemove --window "$wiz" 330 70 click --repeat 2 --delay 80 1
sleep 0.8
xdotool key --clearmodifiers Return # the name and one fixture
sleep 0.8
xdotool key --clearmodifiers Return # the first ID
sleep 0.8
at 377 52
xdotool type --delay 50 "1.1"
sleep 0.3
xdotool key --clearmodifiers Return
sleep 0.8
xdotool key --clearmodifiers Return # no group
sleep 1
xdotool search --onlyvisible --name "^Add Fixture$" >/dev/null 2>&1 && die "the wizard did not finish"
shot quillbook-starter-patched "$main"
xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do grep -q "Quill Fog" "$home/stage.tsl" && break; sleep 0.2; done
cp "$home/stage.tsl" "$art/quillbook-starter-show.tsl"
python3 - "$home/stage.tsl" <<'PY' || fail=1
import sys
import xml.etree.ElementTree as ET
found = [(f.find("Generic").get("Type"), f.find("Generic").get("Mode"),
          [p.get("Address") for p in f.iterfind("Patch_Information/Patch/*")])
         for f in ET.parse(sys.argv[1]).getroot().iterfind("Fixtures/Fixture")]
print("fixtures:", found)
sys.exit(0 if len(found) == 1 and found[0][0] == "Quill Fog" and found[0][1] in ("1 ch", "2 ch", "3 ch")
         and found[0][2] == ["1"] else 1)
PY
stop_pid
[ $fail -eq 0 ] && echo "PASS"
exit $fail
