#!/usr/bin/env bash
# A fixture library chosen in Preferences (Paths page, Browse, the file dialog) is used at
# once, survives the store at exit and is still the library after a restart. Pictures of the
# Paths page are kept.
#   library_path_restart.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: library_path_restart.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool
conf="$home/.config/VEK lighting/Tessrav4.conf"
mkdir -p "$home/stage-library"
cp "$here/../data/FixtureLibrary/"*.txt "$home/stage-library/"
library=$home/stage-library/fixture.txt

stop() {
    kill -TERM "$pid"
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 10 s"
    wait "$pid"; rc=$?; pid=
    [ $rc -eq 0 ] || die "Tessrav4 exited with $rc"
}
stored() { grep "^FixtureLibraryLocation=" "$conf" 2>/dev/null | cut -d= -f2-; }

start
xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+comma
prefs=$(window "^Preferences$" 10) || die "no Preferences window"
# The page list has the focus: two down is the Paths page; Tab Tab reaches its first Browse.
xdotool sleep 0.5 windowfocus --sync "$prefs" key Down sleep 0.3 key Down sleep 0.5
shot library-path-paths-page "$prefs"
xdotool key Tab sleep 0.2 key Tab sleep 0.2 key Return
pick=$(window "^Select a fixture.txt file$" 10) || die "no file dialog"
# A leading "/" opens the file dialog's location field.
xdotool sleep 0.5 windowfocus --sync "$pick" type --delay 10 "$library"
xdotool sleep 0.3 key Return
timeout 10 bash -c 'while xdotool search --onlyvisible --name "^Select a fixture.txt file$" >/dev/null 2>&1; do sleep 0.2; done' ||
    die "the file dialog stayed open"
sleep 0.5
shot library-path-chosen "$prefs"
stop
[ "$(stored)" = "$library" ] || die "stored at exit: '$(stored)', chosen: $library"

start
stop
[ "$(stored)" = "$library" ] || die "after a restart: '$(stored)', chosen: $library"
echo "PASS"
