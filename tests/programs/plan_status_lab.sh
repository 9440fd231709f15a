#!/usr/bin/env bash
# A universe's status on the plan view follows its traffic while nothing else on the view
# changes (the view repaints only what changed). Host A (198.18.0.1) runs Tessrav4 under its
# own Xvfb with the last show: one Art-Net universe, no traffic, so the plan shows no status
# dot. Host B (198.18.0.2) then sends that universe: the green dot of "Detected" must appear.
# B stops: seven seconds later the universe is "Lost" and the dot must turn red. The screen
# is read between the steps; the pictures are kept as artefacts.
#   plan_status_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: plan_status_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tplst Tessrav4 tessra-dmx-sender -- python3
cleanup() { lab_down sender tessra; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() { echo "FAIL: $*"; tail -n 30 "$work/tessra.log"; exit 1; }

mkdir -p "$home/.config/VEK lighting"
show=$home/status.tsl
cat >"$show" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Tessra version="4.0">
  <Universes>
    <Universe>
      <Generic ID="3" Name="Truss" Universe_Type="1" Description="Universe"/>
      <Plan_view Color="(0,0,255)">
        <Position x="0.00" y="0.00"/>
      </Plan_view>
    </Universe>
  </Universes>
  <NetworkItems/>
  <UsedFixtures/>
  <Fixtures/>
  <Groups/>
  <Scenes/>
  <DrawObjects/>
  <Tools/>
  <Layouts/>
  <VLANs/>
  <PSNTrackers/>
</Tessra>
XML
printf 'LastShow=%s\n' "$show" >"$home/.config/VEK lighting/Tessrav4.conf"

lab_up 2
lab_display
lab_tessra
lab_open_last_show "$show" status

# The plan view of the default layout in a main window that fills the screen (1600x1000).
plan=(${TESSRA_PLAN_BOX:-260 130 1200 880})
shot=0
grab() { # name: the screen as PPM in the work folder and as PNG among the artefacts
    X xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null >"$work/$1.ppm" || die "no screenshot"
    pnmtopng <"$work/$1.ppm" >"$art/plan-status-$1.png" 2>/dev/null
}
count() { # name R G B: pixels of about that colour on the plan
    local n
    read -r n _ <<<"$(python3 "$here/shotdiff.py" --colour "$work/$1.ppm" "${plan[@]}" "$2" "$3" "$4")"
    echo "${n:-0}"
}
green=(55 177 0)
red=(177 0 0)
# until_colour NAME R G B MORE SECONDS: screenshots until MORE pixels more than at first have
# the colour
until_colour() {
    local i n
    for i in $(seq 1 "$6"); do
        grab "$1"
        n=$(count "$1" "$2" "$3" "$4")
        [ "$n" -ge "$5" ] && return 0
        sleep 1
    done
    echo "note: $n pixels of ($2,$3,$4) on the plan, wanted $5"
    return 1
}

sleep 3
grab quiet
g0=$(count quiet "${green[@]}")
r0=$(count quiet "${red[@]}")
echo "before traffic: $g0 green, $r0 red pixels"
[ "$(count quiet 0 0 255)" -gt 100 ] || die "the universe is not on the plan"

onB sh -c 'echo $$ >"$1"; exec "$2" artnet 198.18.0.255 --universe 3 --fps 10 --frames 0' \
    sender "$work/sender.pid" "$bin/tessra-dmx-sender" >"$work/sender.log" 2>&1 &
until_colour detected "${green[@]}" $((g0 + 150)) 20 || die "no green status dot after the traffic came"
echo "detected: $(count detected "${green[@]}") green pixels"
stop "$work/sender.pid" >/dev/null
# Art-Net senders expire on the seventh second; the red dot follows without any input.
until_colour lost "${red[@]}" $((r0 + 150)) 25 || die "no red status dot after the traffic stopped"
g2=$(count lost "${green[@]}")
echo "lost: $(count lost "${red[@]}") red, $g2 green pixels"
[ "$g2" -le $((g0 + 20)) ] || die "the green dot is still shown after the universe was lost"
kill -0 "$(cat "$work/tessra.pid")" 2>/dev/null || die "Tessrav4 ended"
echo "PASS"
