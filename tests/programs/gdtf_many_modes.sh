#!/usr/bin/env bash
# A valid GDTF file of 14,466 DMX modes through Utilities > Import GDTF Fixture: the modes
# reach the library, and the "Message" box that follows is a short summary (the first names
# and a count, a box that fits the screen) shown within seconds, not one line per mode.
#   gdtf_many_modes.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: gdtf_many_modes.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool python3 xwd
src=$here/../..
lib=$home/library
mkdir -p "$lib" "$home/.config/VEK lighting"
printf 'manufacturer = "Old"\n' >"$lib/fixture.txt"
printf 'macro = "Strobe"\nstep = release, all\n' >"$lib/test.txt"
printf 'basic = "Intensity"\n' >"$lib/parameter.txt"
printf 'FixtureLibraryLocation=%s\n' "$lib/fixture.txt" >"$home/.config/VEK lighting/Tessrav4.conf"
python3 - "$work/description.xml" <<'PY'
import sys
modes = "".join(
    f'<DMXMode Name="Mode {i}" Geometry="Body"><DMXChannels><DMXChannel Geometry="Body" '
    f'Offset="1"><LogicalChannel Attribute="Dimmer"/></DMXChannel></DMXChannels></DMXMode>'
    for i in range(14466))
open(sys.argv[1], "w").write(
    '<?xml version="1.0" encoding="UTF-8"?><GDTF DataVersion="1.1"><FixtureType '
    'Manufacturer="Acme" Name="Many" FixtureTypeId="1"><Geometries><Geometry Name="Body"/>'
    '</Geometries><DMXModes>' + modes + '</DMXModes></FixtureType></GDTF>')
PY
python3 "$src/tests/vek-wxlib/FixtureLibrary/make_zip.py" "$work/Acme@Many@Rev1.gdtf" \
    file description.xml "$work/description.xml" || die "no gdtf"
echo "gdtf: $(stat -c %s "$work/Acme@Many@Rev1.gdtf") bytes"

start
xdotool windowfocus --sync "$main" key --clearmodifiers F10 sleep 0.5
for _ in 1 2 3 4 5; do xdotool key Right sleep 0.2; done
for _ in $(seq 1 7); do xdotool key Down sleep 0.2; done
xdotool key Return
pick=$(window "^Select GDTF file" 10) || die "no file dialog"
xdotool sleep 0.5 windowfocus --sync "$pick" type --delay 10 "$work/Acme@Many@Rev1.gdtf"
xdotool sleep 0.3 key Return
t0=$SECONDS
msg=$(window "^Message$" 60) || die "no message after the import"
echo "summary after $((SECONDS - t0)) s"
sleep 0.5
shot gdtf-many-modes "$msg"
eval "$(xdotool getwindowgeometry --shell "$msg")"
echo "summary box: ${WIDTH}x${HEIGHT}"
[ "$HEIGHT" -lt 700 ] || die "the summary box is $HEIGHT pixels high"
xdotool windowfocus --sync "$msg" key Return
modes=$(grep -c "Mode " "$lib/GDTF/"*Acme*.txt 2>/dev/null | awk -F: '{s += $NF} END {print s + 0}')
echo "modes in the library: $modes"
[ "$modes" -ge 14466 ] || die "the library holds $modes of the 14,466 modes"
# The log holds one line for the modes, not one per mode or per channel.
lines=$(grep -c "Adding" "$work/tessra.log")
echo "trace lines about added modes: $lines ($(grep -m1 "Adding" "$work/tessra.log"))"
[ "$lines" -eq 1 ] || die "$lines trace lines about added modes"
kill -TERM "$pid"
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 5 s"
wait "$pid"; rc=$?; pid=
[ $rc -eq 0 ] || die "Tessrav4 exited with $rc"
echo "PASS"
