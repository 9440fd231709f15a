#!/usr/bin/env bash
# Hostile shows opened in the running program (Ctrl+O, the file dialog) while a good show is
# open: a show with one 200 MB attribute and a show of 1,000,000 universes must each end in
# the "Error" box within seconds, with the program's memory bounded and the open show and its
# title untouched. Then a show with out-of-range and duplicate universes loads and the one
# "Warning" box lists what the load left out; Ctrl+S saves exactly the kept universes (the
# duplicate among them) and removes the hidden temporary file that a killed save left beside
# the show. The hostile files are made here. Pictures of the boxes are kept.
#   hostile_show.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: hostile_show.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool python3
shows=$home/shows
mkdir -p "$home/.config/VEK lighting" "$shows"
cp "$here/../data/Shows/ports-and-universes.tsl" "$shows/gala.tsl"
printf 'LastShow=%s\n' "$shows/gala.tsl" >"$home/.config/VEK lighting/Tessrav4.conf"

python3 - "$shows" <<'PY'
import sys
d = sys.argv[1]
head = '<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0">\n'
with open(d + "/attribute.tsl", "w") as f:
    f.write(head + '<Universes><Universe><Generic ID="1" Name="')
    chunk = "x" * (1 << 20)
    for _ in range(200):
        f.write(chunk)
    f.write('" Universe_Type="0"/></Universe></Universes></Tessra>\n')
with open(d + "/million.tsl", "w") as f:
    f.write(head + "<Universes>\n")
    for i in range(1000000):
        f.write('<Universe><Generic ID="%d" Universe_Type="1"/></Universe>\n' % (i % 32767))
    f.write("</Universes></Tessra>\n")
u = '<Universe><Generic ID="%s" Name="%s" Universe_Type="%s" Description="Universe"/></Universe>\n'
kept = [("1", "Stage", "0"), ("5", "Truss", "1"), ("1", "Stage again", "0")]
dropped = [("0", "Zero", "0"), ("64000", "Beyond sACN", "0"), ("32767", "Beyond Art-Net", "1"),
           ("129", "Beyond Veldcast", "2"), ("3", "No type", "7")]
with open(d + "/odd.tsl", "w") as f:
    f.write(head + "<Universes>\n")
    for (i, n, t) in kept[:2] + dropped + kept[2:]:
        f.write(u % (i, n, t))
    f.write("</Universes></Tessra>\n")
PY

rss() { awk '/^VmHWM/ {print int($2 / 1024)}' "/proc/$pid/status"; }
open_file() { # path
    open_file_dialog
    xdotool sleep 0.5 windowfocus --sync "$pick" type --delay 5 "$1"
    sleep 0.3
    t0=$(date +%s.%N) # from the file's choice
    xdotool key Return
}

env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local" \
    GDK_BACKEND=x11 NO_AT_BRIDGE=1 "$bin/Tessrav4" >"$work/tessra.log" 2>&1 &
pid=$!
window "^Tessra v4 by VEK lighting" >/dev/null || die "no main window"
offer=$(window "^$shows/gala.tsl\$" 15) || die "no last-show offer"
xdotool windowfocus --sync "$offer" sleep 0.2 key Return
main=$(window "^Tessra v4 by VEK lighting - gala" 20) || die "the good show did not load"
sleep 1
before=$(rss)

for hostile in attribute million; do
    open_file "$shows/$hostile.tsl"
    box=$(window "^Error$" 20) || die "$hostile.tsl: no message"
    took=$(python3 -c "import sys; print('%.1f' % (float(sys.argv[2]) - float(sys.argv[1])))" "$t0" "$(date +%s.%N)")
    sleep 0.3
    shot "hostile-show-$hostile" "$box"
    xdotool windowfocus --sync "$box" key Return
    timeout 10 bash -c 'while xdotool search --onlyvisible --name "^Error$" >/dev/null 2>&1; do sleep 0.2; done' ||
        die "$hostile.tsl: the message stayed open"
    peak=$(rss)
    echo "$hostile.tsl: refused $took s after the choice, peak memory $peak MB (before: $before MB)"
    python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < 30 else 1)" "$took" ||
        die "$hostile.tsl: the message took $took s"
    ! memory_bounded || [ "$peak" -lt $((before + 1024)) ] || die "$hostile.tsl: memory grew to $peak MB"
    xdotool search --onlyvisible --name "^Tessra v4 by VEK lighting - gala\$" >/dev/null ||
        die "$hostile.tsl: the open show's title changed"
done

# What a save that was killed left beside the show.
printf '<?xml version="1.0"?><Tessra version="4.0"><Univ' >"$shows/.odd.tslAb12Cd"
open_file "$shows/odd.tsl"
box=$(window "^Warning$" 20) || die "odd.tsl: no list of what the load left out"
sleep 0.3
shot hostile-show-left-out "$box"
xdotool windowfocus --sync "$box" key Return
main=$(window "^Tessra v4 by VEK lighting - odd" 10) || die "odd.tsl did not load"
cp "$shows/odd.tsl" "$work/odd-before.tsl"
xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do cmp -s "$shows/odd.tsl" "$work/odd-before.tsl" || break; sleep 0.1; done
cmp -s "$shows/odd.tsl" "$work/odd-before.tsl" && die "Ctrl+S did not write the show"
[ -e "$shows/.odd.tslAb12Cd" ] && die "the interrupted save's temporary file is still there"
ls -A "$shows" | grep -q '^\.' && die "hidden files left beside the shows: $(ls -A "$shows" | grep '^\.')"

python3 - "$shows/odd.tsl" <<'PY' || die "the saved show is not the loaded one"
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
got = [(g.get("ID"), g.get("Name"), g.get("Universe_Type"))
       for g in root.iter("Generic") if g.get("Description") == "Universe"]
want = [("1", "Stage", "0"), ("5", "Truss", "1"), ("1", "Stage again", "0")]
print("saved universes:", got)
sys.exit(0 if got == want else 1)
PY

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 10 s of SIGTERM"
wait "$pid"; rc=$?; pid=
[ $rc -eq 0 ] || die "Tessrav4 exited with $rc"
echo "PASS"
