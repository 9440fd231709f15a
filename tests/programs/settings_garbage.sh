#!/usr/bin/env bash
# A settings file of garbage, and a folder where the settings file belongs: Tessrav4 starts,
# says once in its log which file it could not take, and leaves it exactly as it was after
# a clean close.
#   settings_garbage.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: settings_garbage.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool python3
conf="$home/.config/VEK lighting/Tessrav4.conf"
run() { # what: start, wait for the log line, close cleanly
    start
    timeout 10 bash -c 'until grep -q "^Log: The settings file " "$1"; do sleep 0.2; done' _ "$work/tessra.log" ||
        die "$1: no word about the settings file"
    lines=$(grep -c "^Log: The settings file " "$work/tessra.log")
    [ "$lines" -eq 1 ] || die "$1: said $lines times"
    grep -q "^Log: The settings file $conf " "$work/tessra.log" || die "$1: the file is not named"
    echo "$1: $(grep "^Log: The settings file " "$work/tessra.log")"
    kill -TERM "$pid"
    if w=$(window "^Exit$" 5); then xdotool windowfocus --sync "$w" key Return; fi
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && die "$1: Tessrav4 did not end"
    wait "$pid"; pid=
}
mkdir -p "$home/.config/VEK lighting"
python3 -c 'import random, sys; random.seed(98); sys.stdout.buffer.write(bytes(random.randrange(256) for _ in range(3000)))' >"$conf"
cp "$conf" "$work/before"
run garbage
cmp -s "$work/before" "$conf" || die "the garbage file was rewritten"
rm -f "$conf"
mkdir "$conf"
run folder
[ -d "$conf" ] && [ -z "$(ls -A "$conf")" ] || die "the folder was changed"
echo "PASS"
