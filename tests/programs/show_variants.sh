#!/usr/bin/env bash
# Published shows and the section import, driven through the File menu as a user does.
# Publish writes the archive Python's zipfile lists with exactly the show and the library's
# files; opening the archive loads the unpacked show, and after the program ends the stored
# library location is the one it had. A hostile archive writes nothing outside its unpack
# folder and says which entries it refused. "Import .tsl File" of the show into itself doubles
# its fixtures but not its universes (pictures kept).
#   show_variants.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: show_variants.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3
data=$here/../data
show=$home/patch-report.tsl
conf="$home/.config/VEK lighting/Tessrav4.conf"
mkdir -p "$home/.config/VEK lighting" "$home/library" "$work/pub"
cp -r "$data/FixtureLibrary/." "$home/library/"
touch "$home/library/.hidden-note"
cp "$data/Shows/patch-report.tsl" "$show"
printf 'LastShow=%s\nFixtureLibraryLocation=%s\n' "$show" "$home/library/fixture.txt" >"$conf"
fail=0

env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory "$bin/Tessrav4" \
    >"$work/tessra.log" 2>&1 &
pid=$!
main=$(window "^Tessra v4 by VEK lighting - patch-report" 30) || die "the show did not load"
sleep 2

# File menu by keyboard: F10, then Down to the item (separators are skipped), Right opens a
# submenu on its first item.
file_menu() { # downs [submenu downs]
    xdotool windowfocus --sync "$main" key --clearmodifiers F10 sleep 0.5
    for _ in $(seq 1 "$1"); do xdotool key Down sleep 0.15; done
    if [ $# -gt 1 ]; then
        xdotool key Right sleep 0.4
        for _ in $(seq 1 "$2"); do xdotool key Down sleep 0.15; done
    fi
    xdotool key Return
}
# Types a full path into the file dialog of that title.
choose_file() { # title path
    local dlg
    dlg=$(window "$1" 10) || return 1
    xdotool sleep 0.8 windowfocus --sync "$dlg" key ctrl+a type --delay 10 "$2"
    xdotool sleep 0.3 key Return
}
# Ctrl-o on a show (its save question answered Yes when it is asked), then the path typed.
open_file() { # path
    local pick
    open_file_dialog
    xdotool sleep 0.5 windowfocus --sync "$pick" type --delay 5 "$1"
    xdotool sleep 0.3 key Return
}

# Publish: Export > Publish tsl and Fixture Library to zip file.
archive=$work/pub/gala.zip
file_menu 9 1
choose_file "^Select name and location to save the published files$" "$archive" ||
    die "Publish asked for no file"
for _ in $(seq 1 50); do [ -s "$archive" ] && break; sleep 0.1; done
sleep 0.5
[ -s "$archive" ] || die "no archive written"
python3 - "$archive" "$home/library" <<'PY' || fail=1
import os, sys, zipfile
names = zipfile.ZipFile(sys.argv[1]).namelist()
lib = sys.argv[2]
files = []
for root, dirs, fs in os.walk(lib):
    files += [os.path.join(root, f) for f in fs if not f.startswith(".")]
want = ["patch-report.tsl"] + ["Fixture Library/" + os.path.relpath(f, lib) for f in sorted(files)]
if names != want:
    print("FAIL: the archive holds", names, "not", want)
    sys.exit(1)
print("archive:", len(names), "entries, the show and every library file by its path")
PY

# Import the show into itself, every section ticked: fixtures double, universes do not.
file_menu 8 0
choice=$(window "^Select Items$" 10) || die "Import asked nothing"
xdotool sleep 0.5
shot show-variants-import-choice "$choice"
xdotool windowfocus --sync "$choice" key Return
choose_file "^Open import file$" "$show" || die "Import asked for no file"
sleep 1
# The universes the show holds are named in the notes of the import.
if notes=$(window "^Warning$" 5); then
    shot show-variants-import-notes "$notes"
    xdotool windowfocus --sync "$notes" key Return
else
    echo "FAIL: the import did not say which universes it left out"; fail=1
fi
xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+s sleep 1.5
python3 - "$show" <<'PY' || fail=1
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
count = lambda section, child: len(root.find(section).findall(child))
got = (count("Fixtures", "Fixture"), count("Universes", "Universe"))
if got != (8, 5):
    print("FAIL: after the import the show holds %d fixtures and %d universes, not 8 and 5" % got)
    sys.exit(1)
print("import into itself: 8 fixtures, still 5 universes")
PY

# Open the archive: the unpacked show loads.
open_file "$archive"
for _ in $(seq 1 50); do [ -s "$work/pub/gala/patch-report.tsl" ] && break; sleep 0.1; done
sleep 2
[ -s "$work/pub/gala/Fixture Library/fixture.txt" ] ||
    { echo "FAIL: the archive was not unpacked beside it"; fail=1; }
shot show-variants-opened-archive "$main"

# A hostile archive: refused entries are listed, nothing lands outside its folder.
cp "$data/Shows/hostile-published.zip" "$work/pub/evil.zip"
mkdir -p "$work/pub/evil"
ln -s "$work/outside" "$work/pub/evil/planted"
open_file "$work/pub/evil.zip"
if err=$(window "^Error$" 10); then
    sleep 0.5
    shot show-variants-hostile-archive "$err"
    xdotool windowfocus --sync "$err" key Return
else
    echo "FAIL: the hostile archive was opened without a word"; fail=1
fi
[ -e "$work/outside" ] && { echo "FAIL: an entry was written outside the unpack folder"; fail=1; }
[ -L "$work/pub/evil/link" ] && { echo "FAIL: a link entry became a link"; fail=1; }
[ -s "$work/pub/evil/good.tsl" ] || { echo "FAIL: the good entry was not unpacked"; fail=1; }

kill -TERM "$pid"
if ask=$(window "^Exit$" 5); then
    xdotool windowfocus --sync "$ask" key Return
fi
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 10 s"
wait "$pid"; pid=
# The archive's libraries held for that run only.
stored=$(sed -n 's/^FixtureLibraryLocation=//p' "$conf")
[ "$stored" = "$home/library/fixture.txt" ] ||
    { echo "FAIL: the stored library location became $stored"; fail=1; }
grep -q "^LastShow=$work/pub/evil/good.tsl$" "$conf" ||
    { echo "FAIL: the archive's show was not the last one opened:"; grep LastShow "$conf"; fail=1; }
[ $fail -eq 0 ] && echo "PASS"
exit $fail
