#!/usr/bin/env bash
# Two stations and one device. Host 2 (198.18.0.2) runs a simulated node (tessra-nodesim,
# ID 4711, "Show Name", port 1 out of sACN 5); station B (host 3, an Xvfb of its own) finds it
# and reads it. Station A (host 1) opens a show that holds the node as "Renamed" and programs
# it (Enter on its question).
#  1. B sees the new name in the node's poll reply: within 10 s it asks "Inequalities
#     Detected for 'Show Name' (ID: 4711)", with no password prompt. Read takes the device's
#     settings, and B's "Program Network Items" then writes nothing old.
#  2. The node comes back as "Third" out of sACN 7: B asks about 'Renamed' (the name it read).
#     Show lists the name and port 1 with B's value and the device's (B's trace names them;
#     the window is pictured); Ok closes it. Shown again, B's "Program Network Items" writes
#     B's settings, and the question and its list, now answered by that write, close.
#   two_stations_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: two_stations_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init t2st Tessrav4 tessra-nodesim
cleanup() { lab_down tessra tessraB sim xvfbB; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    for h in "" B; do
        echo "--- Tessrav4 ${h:-A}:"; grep -v "^Timed Out" "$work/tessra$h.log" | tail -n 25
    done
    echo "--- device:"; cat "$work/state.txt" 2>/dev/null; tail -n 5 "$work/sim.log"
    echo "--- windows of B:"
    for w in $(XB xdotool search --onlyvisible --name . 2>/dev/null); do XB xdotool getwindowname "$w"; done
    pictureB root two-stations-failed.png
    exit 1
}

lab_up 3
lab_display # station A's
onC sh -c 'echo $$ >"$1"; exec Xvfb -displayfd 3 -screen 0 1600x1000x24 -dpi 96 -noreset \
    -nolisten tcp 3>"$2"' xvfb "$work/xvfbB.pid" "$work/displayB" >"$work/xvfbB.log" 2>&1 &
for _ in $(seq 1 100); do [ -s "$work/displayB" ] && break; sleep 0.1; done
dB=$(head -n1 "$work/displayB")
[ -n "$dB" ] || die "Xvfb of station B did not start"
XB() { ip netns exec "${pre}3" env DISPLAY=":$dB" "$@"; }
windowB() { # regex [seconds]
    XB timeout "${2:-30}" bash -c 'until id=$(timeout 5 xdotool search --onlyvisible --name "$1" \
        2>/dev/null | head -n1) && [ -n "$id" ]; do sleep 0.2; done; echo "$id"' _ "$1"
}
goneB() { # regex seconds
    for _ in $(seq 1 $(($2 * 5))); do
        XB xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.2
    done
    return 1
}
pictureB() { # window file
    if [ "$1" = root ]; then XB xwd -root -silent; else XB xwd -id "$1" -silent; fi 2>/dev/null |
        xwdtopnm 2>/dev/null | pnmtopng >"$art/$2" 2>/dev/null || echo "note: no picture $2"
}
# The tool bar's first button, "Program Network Items", in the default layout of a main
# window that fills the screen (1600x1000).
tool=(${TESSRA_PROGRAM_TOOL:-1258 95})
programB() {
    XB xdotool windowfocus --sync "$mainB" sleep 0.3 mousemove --window "$mainB" "${tool[@]}" \
        sleep 0.3 click 1
}

# Station A's show: the node as "Renamed".
mkdir -p "$home/.config/VEK lighting"
cat >"$home/lab.tsl" <<'TSL'
<?xml version="1.0" encoding="UTF-8"?>
<Tessra version="4.0">
  <Universes/>
  <NetworkItems>
    <NetworkItem>
      <Generic ID="4711" Name="Renamed" IP_Address="198.18.0.2" Description="Network Item" Item_Type="VEK Tessra nodetolva"/>
    </NetworkItem>
  </NetworkItems>
</Tessra>
TSL
printf 'LastShow=%s\n' "$home/lab.tsl" >"$home/.config/VEK lighting/Tessrav4.conf"

lab_device tolva 4711 "Show Name" --output-universes 0:0x0305
until_state name "Show Name" 5 || die "the node did not start"

# Station B with an empty home: it finds the node and reads it.
homeB=$work/homeB
mkdir -p "$homeB/.config/VEK lighting" "$homeB/.local"
(cd "$homeB" && exec ip netns exec "${pre}3" env -i PATH="$PATH" ${san_env[@]+"${san_env[@]}"} \
    HOME="$homeB" XDG_CONFIG_HOME="$homeB/.config" XDG_DATA_HOME="$homeB/.local" \
    DISPLAY=":$dB" GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
    sh -c 'echo $$ >"$1"; exec "$2"' tessra "$work/tessraB.pid" "$bin/Tessrav4") \
    >"$work/tessraB.log" 2>&1 &
mainB=$(windowB "^Tessra v4 by VEK lighting$" 60) || die "no main window on B"
sleep 10 # found through its poll reply and read

# Station A programs its name into the node.
lab_tessra
lab_open_last_show "$home/lab.tsl" lab 30
question="Inequalities Detected for .Renamed. \\(ID: 4711\\)"
dlg=$(window "^$question$" 60) || die "A did not ask about the node"
xdo windowfocus --sync "$dlg" sleep 0.3 key Return
until_state name Renamed 20 || die "A did not program the node"
echo "A programmed the node: name=$(state name)"

# 1. B hears of it within 10 s, without a password prompt.
dlg=$(windowB "^Inequalities Detected for .Show Name. \\(ID: 4711\\)$" 10) ||
    die "B did not ask about the renamed node within 10 s"
pictureB "$dlg" two-stations-question.png
XB xdotool search --onlyvisible --name "^Password$" >/dev/null 2>&1 && die "B asked for a password"
echo "B asked about the node the other station renamed"
written=$(state globalWrites)
# Read: Tab from the default "Program" to "Read".
XB xdotool windowfocus --sync "$dlg" sleep 0.3 key Tab sleep 0.3 key space
goneB "^Inequalities Detected for" 10 || die "Read did not answer B's question"
sleep 2
programB
sleep 4
[ "$(state name)" = Renamed ] || die "B wrote the old name back: name=$(state name)"
[ "$(state globalWrites)" = "$written" ] || die "B wrote to the node after Read"
echo "after Read, B's Program wrote nothing old: name=$(state name)"

# 2. A change on the device side: name and port universe.
stop "$work/sim.pid" >/dev/null
sleep 10 # lost once its poll replies are 7 s overdue
lab_device tolva 4711 Third --output-universes 0:0x0307
until_state name Third 5 || die "the node did not start as Third"
dlg=$(windowB "^$question$" 60) || die "B did not ask about the node named 'Renamed'"
echo "B holds the name it read: it asks about 'Renamed'"
# Show: two Tabs from "Program".
XB xdotool windowfocus --sync "$dlg" sleep 0.3 key Tab sleep 0.3 key Tab sleep 0.3 key space
list=$(windowB "^Differences for .Renamed.$" 10) || die "Show opened no list on B"
sleep 0.5
pictureB "$list" two-stations-differences.png
eval "$(XB xdotool getwindowgeometry --shell "$list")"
[ "$WIDTH" -le 1600 ] && [ "$HEIGHT" -le 1000 ] || die "the list is larger than the screen"
lines=$(grep "^Differences for 'Renamed': " "$work/tessraB.log")
echo "$lines"
echo "$lines" | grep -q ": Name: 'Renamed' here, 'Third' in the device$" ||
    die "the list lacks the name with both values"
echo "$lines" | grep -q ": Port 1: '[^']*' here, '[^']*7[^']*' in the device$" ||
    die "the list lacks port 1 with the device's universe"
XB xdotool windowfocus --sync "$list" sleep 0.3 key Return
goneB "^Differences for" 10 || die "Ok did not close the list"
dlg=$(windowB "^$question$" 5) || die "the question closed with the list"
# Show again (the question's focus is still on it), and the list stays open while B programs.
XB xdotool windowfocus --sync "$dlg" sleep 0.3 key space
windowB "^Differences for .Renamed.$" 10 >/dev/null || die "Show opened no second list"
programB
until_state name Renamed 20 || die "B's Program Network Items did not write"
goneB "^$question$" 10 || die "B's question stayed open after its write"
goneB "^Differences for" 10 || die "B's list stayed open after its write"
echo "B's write closed its question and its list: name=$(state name)"
echo "PASS"
