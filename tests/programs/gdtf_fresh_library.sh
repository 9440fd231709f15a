#!/usr/bin/env bash
# Import GDTF Fixture into a library location that holds nothing yet, driven as a user does:
# the import makes the main file beside the GDTF library, says only what it imported (no word
# about side files nobody needed), and Add Fixture then opens its wizard at once, whose search
# finds the imported type. Pictures of the message and the wizard's search are kept.
#   gdtf_fresh_library.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: gdtf_fresh_library.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3
src=$here/../..
# The default location (the documents folder's "Tessra Files/Fixture Library"), never made.
lib="$home/Tessra Files/Fixture Library"
mkdir -p "$home/.config/VEK lighting"
python3 "$src/tests/vek-wxlib/FixtureLibrary/make_zip.py" "$work/Acme@Spot@Rev2.gdtf" \
    file description.xml "$src/tests/data/GDTF/description.xml" || die "no gdtf"
printf 'LastShow=\n' >"$home/.config/VEK lighting/Tessrav4.conf"

start
import_gdtf "$work/Acme@Spot@Rev2.gdtf" gdtf-fresh-imported
grep -q "Unable to find" "$work/tessra.log" && die "a message about a file never needed"
[ -f "$lib/fixture.txt" ] || die "no main file was made: $(find "$home" -name '*.txt' | head)"
[ -f "$lib/GDTF/OriginalFiles/Acme@Spot@Rev2.gdtf" ] || die "no original kept"
grep -q 'Spot One Rev2' "$lib/GDTF/[GDTF]_Acme_Lighting.txt" || die "the GDTF library lacks the type"

# Edit menu: Add Universe, then Add Fixture: the wizard, not "You need a Fixture Library".
wiz=
for _ in 1 2 3; do
    xdotool windowfocus --sync "$main" sleep 0.3 key --clearmodifiers F10 sleep 0.5 \
        key Right sleep 0.4 key Down sleep 0.2 key Down sleep 0.2 key Return
    wiz=$(window "^Add Fixture\$" 5) && break
    if box=$(window "^Message$" 2); then
        shot gdtf-fresh-refused "$box"
        die "Add Fixture refused: no library"
    fi
    xdotool key Escape
done
[ -n "$wiz" ] || die "Add Fixture showed no wizard"
sleep 0.8
xdotool windowfocus --sync "$wiz" key --clearmodifiers Return # "Search a fixture"
sleep 0.8
xdotool mousemove --window "$wiz" 330 120 click 1 sleep 0.5 type --delay 80 "Spot One"
sleep 1.2
shot gdtf-fresh-wizard-search "$wiz"
# The first entry the search leaves, double clicked, goes on to the name page: there is one.
xdotool mousemove --window "$wiz" 330 70 click --repeat 2 --delay 80 1
sleep 1
shot gdtf-fresh-wizard-name "$wiz"
xdotool windowfocus --sync "$wiz" key --clearmodifiers Escape
sleep 0.5

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 10 s"
wait "$pid"; rc=$?; pid=
[ $rc -eq 0 ] || die "Tessrav4 exited with $rc"
echo "PASS"
