#!/usr/bin/env bash
# Slow peers cannot take the station exchange (TCP 3009) from a real one. Host A (198.18.0.1)
# runs Tessrav4 with a fixture library; host C (198.18.0.3) opens 16 and then 200 connections
# that trickle a request one byte every 2 s; meanwhile host B (198.18.0.2) asks for the
# library as a station does: it must arrive whole and byte-identical within 5 s each time, the
# trickling connections are cut off, and A logs the refusals of C once, not once per refusal.
#   station_trickle_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: station_trickle_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tstr Tessrav4 -- python3 cmp
cleanup() { lab_down trickle tessra; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; tail -n 30 "$work/tessra.log"
    exit 1
}

lab_up 3
lab_display
lib=$home/library
mkdir -p "$lib" "$home/.config/VEK lighting"
data=$here/../data/FixtureLibrary
cp "$data/Acme.txt" "$data/makers/Borealis.txt" "$data/test.txt" "$data/parameter.txt" "$lib/"
sed -e 's/makers\\Borealis.txt/Borealis.txt/' "$data/fixture.txt" >"$lib/fixture.txt"
printf 'FixtureLibraryLocation=%s\n' "$lib/fixture.txt" >"$home/.config/VEK lighting/Tessrav4.conf"
lab_tessra
main=$(window "^Tessra v4 by VEK lighting") || die "no main window"
timeout 20 bash -c 'until ip netns exec "$1" bash -c "exec 3<>/dev/tcp/198.18.0.1/3009" 2>/dev/null; do
    sleep 0.3; done' _ "${pre}2" || die "A does not listen on 3009"

fail=0
for count in 16 200; do
    onC sh -c 'echo $$ >"$1"; exec python3 "$2" trickle 198.18.0.1 "$3" 12' _ "$work/trickle.pid" \
        "$here/hostile_station.py" "$count" >"$work/trickle-$count.log" 2>&1 &
    sleep 2
    got=$work/got-$count
    mkdir -p "$got"
    out=$(timeout 5 ip netns exec "${pre}2" python3 "$here/hostile_station.py" fetch 198.18.0.1 "$got" 2>&1) ||
        { echo "FAIL: with $count trickling connections the library did not arrive within 5 s: $out"; fail=1; }
    echo "with $count trickling: $out"
    for f in fixture.txt Acme.txt Borealis.txt test.txt parameter.txt; do
        cmp -s "$lib/$f" "$got/$f" || { echo "FAIL: $f differs with $count trickling"; fail=1; }
    done
    for _ in $(seq 1 100); do grep -q "^open" "$work/trickle-$count.log" && break; sleep 0.2; done
    echo "trickler: $(tr '\n' ' ' <"$work/trickle-$count.log")"
    grep -q "^open 0$" "$work/trickle-$count.log" ||
        { echo "FAIL: A still held trickling connections after 12 s"; fail=1; }
done
refusals=$(grep -c "^Log: FileUploader connection refused: too many connections from 198.18.0.3" "$work/tessra.log")
echo "refusals logged: $refusals"
[ "$refusals" -eq 1 ] || { echo "FAIL: $refusals refusal lines"; fail=1; }
stop "$work/tessra.pid" || fail=1
[ $fail -eq 0 ] && echo "PASS"
exit $fail
