#!/usr/bin/env bash
# The fixture library commands as a user drives them, against a local HTTPS server with a
# throw-away CA: at start-up the published version 13 over the local 12 puts "Fixture Library
# Update Available" into the log without holding up the start; Utilities > Update Fixture
# Library asks before it overwrites, then the archive's files land flat in the library; Import
# GDTF Fixture reads a .gdtf made with python's zipfile into the GDTF library and lists it.
# Pictures of the dialogs are kept.
#   library_gdtf.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: library_gdtf.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool python3 openssl xwd
src=$here/../..
lib=$home/library
mkdir -p "$lib" "$home/.config/VEK lighting" "$work/www"
printf 'manufacturer = "Old"\n' >"$lib/fixture.txt"
printf 'macro = "Strobe"\nstep = release, all\n' >"$lib/test.txt"
printf 'basic = "Intensity"\n' >"$lib/parameter.txt"
printf '12\n' >"$lib/LibVersion.txt"
printf '13\n' >"$work/www/LibVersion.txt"
python3 "$src/tests/vek-wxlib/FixtureLibrary/make_zip.py" "$work/www/lib.zip" \
    text "Fixture Library/fixture.txt" '#include = "Acme.txt"
' \
    text "Fixture Library/Acme.txt" 'manufacturer = "Acme"
fixture = "Par", "Std"
parameter = "Intensity"
' \
    text "Fixture Library/LibVersion.txt" '13
' \
    file "Fixture Library/test.txt" "$lib/test.txt" \
    file "Fixture Library/parameter.txt" "$lib/parameter.txt" || die "no archive"
python3 "$src/tests/vek-wxlib/FixtureLibrary/make_zip.py" "$work/Acme@Spot@Rev2.gdtf" \
    file description.xml "$src/tests/data/GDTF/description.xml" || die "no gdtf"

https_server "$work/www"
base=https://127.0.0.1:$port
cat >"$home/.config/VEK lighting/Tessrav4.conf" <<CONF
FixtureLibraryLocation=$lib/fixture.txt
FixtureLibraryUrl=$base/lib.zip
FixtureLibraryVersionUrl=$base/LibVersion.txt
FixtureLibraryCaFile=$pki/ca.pem
CONF

start
timeout 20 bash -c 'until grep -q "^Log: Fixture Library Update Available" "$1"; do sleep 0.2; done' \
    _ "$work/tessra.log" || die "no update notice in the log"
shot library-gdtf-start "$main"

# F10 opens File; five menus to the right is Utilities. Its enabled items: Open Quillbook,
# Check Patch, Detect sACN Universes, Get File Info, Update Fixture Library, Update Included
# Fixtures, Import GDTF Fixture, ...
menu() { # downs
    xdotool windowfocus --sync "$main" key --clearmodifiers F10 sleep 0.5
    for _ in 1 2 3 4 5; do xdotool key Right sleep 0.2; done
    for _ in $(seq 1 "$1"); do xdotool key Down sleep 0.2; done
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$art/library-gdtf-menu-$1.png" 2>/dev/null
    xdotool key Return
}
menu 5
confirm_library_update library-gdtf
[ "$(cat "$lib/fixture.txt")" = '#include = "Acme.txt"' ] || die "fixture.txt not replaced"
[ -f "$lib/Acme.txt" ] || die "Acme.txt did not land in the library folder"
[ -e "$lib/Fixture Library" ] && die "the archive's folder was unpacked"
ls -a "$lib" | grep -q "zip\|library-update" && die "left behind: $(ls -a "$lib")"

import_gdtf "$work/Acme@Spot@Rev2.gdtf" library-gdtf-imported
cmp -s "$lib/GDTF/[GDTF]_Acme_Lighting.txt" "$src/tests/data/GDTF/[GDTF]_Acme_Lighting.txt" ||
    die "the GDTF library differs: $(cat "$lib/GDTF/[GDTF]_Acme_Lighting.txt" 2>&1 | head -5)"
[ -f "$lib/GDTF/OriginalFiles/Acme@Spot@Rev2.gdtf" ] || die "no original kept"

station_end
echo "PASS"
