#!/usr/bin/env bash
# Add Universe (Ctrl+U) driven as a user does. The show holds sACN universe 12 "Main"; the
# wizard is given the name "Stage" and the count 3, keeps sACN, and its ID page offers 13,
# the next free sACN number. Finish adds Stage A, Stage B and Stage C as sACN 13-15 (letter
# style), and the station joins the group of the first one (239.255.0.13) on its interface.
# A second run is cancelled on its first page and adds nothing. The saved show holds the
# universes; pictures of the pages are kept.
#   universe_wizard.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: universe_wizard.sh BINDIR}
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root for the interface"; exit 77; }
command -v ip >/dev/null || { echo "SKIP: ip missing"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
. "$here/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3

# An interface of this namespace alone, so that the program has a local address to join on.
ip link add eth0 type veth peer name eth0p 2>/dev/null || { echo "SKIP: no veth interfaces"; exit 77; }
ip addr add 198.18.0.1/24 brd 198.18.0.255 dev eth0
ip link set eth0p up
ip link set eth0 up

mkdir -p "$home/.config/VEK lighting"
cat >"$home/stage.tsl" <<'TSL'
<?xml version="1.0" encoding="UTF-8"?>
<Tessra version="4.0"><Universes><Universe><Generic ID="12" Name="Main" Universe_Type="0" Description="Universe"/></Universe></Universes></Tessra>
TSL
printf 'LastShow=%s\nUniverseEnumerateStyle=1\nDefaultUniverseType=0\n' "$home/stage.tsl" \
    >"$home/.config/VEK lighting/Tessrav4.conf"

page() { shot "universe-wizard-$1" "$wiz"; }
next() { xdotool windowfocus --sync "$wiz" key --clearmodifiers Return; sleep 0.6; }
at() { # x y: a click inside the wizard
    xdotool mousemove --window "$wiz" "$1" "$2" click 1
    sleep 0.5
}
gone() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
open_wizard() { # the wizard's window (a key may be lost while the window settles)
    local id
    for _ in 1 2 3; do
        xdotool windowfocus --sync "$main" sleep 0.3 key --clearmodifiers ctrl+u
        id=$(window "^Add Universe\$" 5) && { echo "$id"; sleep 0.5; return 0; }
    done
    return 1
}
joined() { # group in /proc/net/igmp's little-endian hexadecimal, on eth0
    awk -v g="$1" '/^[0-9]/ { dev = $2 } dev == "eth0" && $1 == g { f = 1 } END { exit !f }' \
        /proc/net/igmp
}

start
offer=$(window "^$home/stage.tsl\$" 15) || die "no last-show offer"
xdotool windowfocus --sync "$offer" sleep 0.2 key Return
window "^Tessra v4 by VEK lighting - stage$" 20 >/dev/null || die "the show did not load"
fail=0

# A cancelled run adds nothing.
wiz=$(open_wizard) || die "Add Universe showed no wizard"
xdotool windowfocus --sync "$wiz" key --clearmodifiers Escape
sleep 0.6
gone "^Add Universe$" || { echo "FAIL: Escape did not cancel the wizard"; fail=1; }

wiz=$(open_wizard) || die "Add Universe showed no second wizard"
page count
at 377 52 # the name field
xdotool key --clearmodifiers ctrl+a type "Stage"
at 280 117 # the number of universes, under its label
xdotool key --clearmodifiers ctrl+a type "3"
sleep 0.4
page count-filled
next
page type
at 260 70 # sACN
next
page first-id
at 350 36 # into the first ID, which shows 13
next
gone "^Add Universe$" || { echo "FAIL: Finish did not end the wizard"; fail=1; }

ok=0
for _ in $(seq 1 50); do joined 0D00FFEF && { ok=1; break; }; sleep 0.2; done
cat /proc/net/igmp >"$art/universe-wizard-igmp.txt"
[ $ok -eq 1 ] && echo "ok: 239.255.0.13 joined on eth0" ||
    { echo "FAIL: the first new universe's group is not joined"; fail=1; }

xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do grep -q "Stage C" "$home/stage.tsl" && break; sleep 0.2; done
shot universe-wizard-saved "$main"
cp "$home/stage.tsl" "$art/universe-wizard-saved.tsl"
python3 - "$home/stage.tsl" <<'PY' || fail=1
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
got = sorted((g.get("Name"), g.get("Universe_Type"), g.get("ID"))
             for g in (u.find("Generic") for u in root.iter("Universe")))
want = sorted([("Main", "0", "12"), ("Stage A", "0", "13"), ("Stage B", "0", "14"),
               ("Stage C", "0", "15")])
print("universes:", got)
if got != want:
    print("FAIL: expected", want)
    sys.exit(1)
print("ok: Stage A-C are sACN 13-15 beside Main")
PY

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 10 s"
wait "$pid"; rc=$?; pid=
[ $rc -eq 0 ] || die "Tessrav4 exited with $rc"
[ $fail -eq 0 ] && echo "PASS"
exit $fail
