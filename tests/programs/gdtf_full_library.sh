#!/usr/bin/env bash
# Import GDTF Fixture into a library folder on a full disk (a small tmpfs of this test's own
# mount namespace): the original fits, the library's text does not. The box says the import
# failed and names the file that could not be written; the library is as it was (main file
# unchanged, no manufacturer file, no original, no temporary file). With room again the same
# import succeeds. Pictures of both boxes are kept.
#   gdtf_full_library.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: gdtf_full_library.sh BINDIR}
if [ -z "${TESSRA_OWN_MOUNTS:-}" ]; then
    [ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root for a mount namespace"; exit 77; }
    TESSRA_OWN_MOUNTS=1 exec unshare --mount --propagation private -- "$0" "$@"
fi
. "$(dirname "$0")/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3 mount
src=$here/../..
lib=$home/library
mkdir -p "$lib" "$home/.config/VEK lighting"
mount -t tmpfs -o size=256k,mode=0755 tmpfs "$lib" || { echo "SKIP: no tmpfs"; exit 77; }
trap 'umount -l "$lib" 2>/dev/null; station_cleanup' EXIT
printf 'manufacturer = "Old"\n' >"$lib/fixture.txt"
printf 'macro = "Strobe"\nstep = release, all\n' >"$lib/test.txt"
printf 'basic = "Intensity"\n' >"$lib/parameter.txt"
mkdir -p "$lib/GDTF/OriginalFiles"
python3 "$src/tests/vek-wxlib/FixtureLibrary/make_zip.py" "$work/Acme@Spot@Rev2.gdtf" \
    file description.xml "$src/tests/data/GDTF/description.xml" || die "no gdtf"
printf 'LastShow=\nFixtureLibraryLocation=%s\n' "$lib/fixture.txt" >"$home/.config/VEK lighting/Tessrav4.conf"
# Fill the disk, then free just the pages the original needs.
dd if=/dev/zero of="$lib/filler" bs=4096 2>/dev/null
size=$(stat -c %s "$work/Acme@Spot@Rev2.gdtf")
truncate -s -$(( (size + 4095) / 4096 * 4096 )) "$lib/filler"
before=$(cd "$lib" && find . -path ./filler -prune -o -type f -print0 | sort -z | xargs -0 md5sum)

start
import() { # picture-name
    import_gdtf "$work/Acme@Spot@Rev2.gdtf" "$1"
    timeout 10 bash -c 'while xdotool search --onlyvisible --name "^Message$" >/dev/null 2>&1; do sleep 0.2; done' ||
        die "the message stayed open"
}
import gdtf-full-library-refused
# The box's text is in the log too.
grep -q "^Log: Importing GDTF fixtures failed: Acme@Spot@Rev2.gdtf: Could not write the library file \"$lib/GDTF/.*\": No space left on device" \
    "$work/tessra.log" || die "the failure does not name the file: $(grep '^Log' "$work/tessra.log" | tail -3)"
after=$(cd "$lib" && find . -path ./filler -prune -o -type f -print0 | sort -z | xargs -0 md5sum)
[ "$before" = "$after" ] || die "the library changed: $(diff <(echo "$before") <(echo "$after"))"
ls -A "$lib/GDTF" | grep -v '^OriginalFiles$' && die "left in the GDTF folder: $(ls -A "$lib/GDTF")"
[ -z "$(ls -A "$lib/GDTF/OriginalFiles")" ] || die "the original stayed: $(ls -A "$lib/GDTF/OriginalFiles")"

rm -f "$lib/filler"
import gdtf-full-library-room-again
grep -q 'Spot One Rev2' "$lib/GDTF/[GDTF]_Acme_Lighting.txt" || die "the GDTF library lacks the type"

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 10 s"
wait "$pid"; pid=
echo "PASS"
