#!/usr/bin/env bash
# The RDM device panel in the running program, against olad's dummy responders over Art-Net.
# Host 1 (198.18.0.1) runs olad, host 2 (198.18.0.2) Tessrav4. With RDM switched on the
# devices are found and read; the RDM Devices category of the resource tree opens their list,
# and the dummy responder selected there shows its panel in the Control pane. Its "Identify
# On" reaches the responder (ola_rdm_get, inside the lab, reads the identify state true) and
# the sensor "Refresh" sends one GET of SENSOR_VALUE per sensor of that device; tshark's RDM
# dissector decodes each, none flagged malformed. Pictures of each step are kept.
#   rdm_panel_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: rdm_panel_lab.sh BINDIR}
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root for the namespaces"
for t in ip tshark Xvfb xdotool olad ola_patch ola_dev_info runuser; do
    command -v $t >/dev/null || skip "$t missing"
done
id olad >/dev/null 2>&1 || skip "no olad user"
[ -x "$bin/Tessrav4" ] || { echo "FAIL: $bin/Tessrav4 missing"; exit 1; }
bin=$(cd "$bin" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)

pre=trdmp$$
work=$(mktemp -d)
chmod 0755 "$work"
art=${TESSRA_ARTIFACT_DIR:-$bin/../artifacts}
mkdir -p "$art"
. "$(dirname "$0")/lab_host.sh"
cleanup() {
    for p in tessra olad tshark xvfb; do stop "$work/$p.pid" >/dev/null; done
    wait 2>/dev/null
    TESSRA_LAB=$pre "$src/scripts/lab" down >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
die() { echo "FAIL: $*"; tail -n 30 "$work/tessra.log"; exit 1; }

TESSRA_LAB=$pre "$src/scripts/lab" up 2 >/dev/null || die "lab"
on1() { ip netns exec ${pre}1 "$@"; }
on2() { ip netns exec ${pre}2 "$@"; }

# olad with only Art-Net (on host 1's address) and the dummy device.
C=$work/ola
mkdir -p "$C"
for p in espnet ftdidmx gpio karate kinet milinst opendmx openpixelcontrol osc pathport renard \
    sandnet shownet spi stageprofi uartdmx usbdmx usbserial e131; do
    echo 'enabled = false' >"$C/ola-$p.conf"
done
printf 'enabled = true\nip = 198.18.0.1\n' >"$C/ola-artnet.conf"
printf 'enabled = true\n' >"$C/ola-dummy.conf"
chown -R olad "$C"
on1 sh -c 'echo $$ >"$1"; exec runuser -u olad -- olad --no-register-with-dns-sd --no-http -c "$2"' \
    olad "$work/olad.pid" "$C" >"$work/olad.log" 2>&1 &
for _ in $(seq 1 150); do on1 ola_dev_info >/dev/null 2>&1 && break; sleep 0.1; done
on1 ola_patch -d 1 -p 0 -u 1 >/dev/null 2>&1 && on1 ola_patch -d 2 -p 0 -i -u 1 >/dev/null 2>&1 ||
    die "olad did not take the patch"

pcap=$work/rdm.pcapng
on2 sh -c 'echo $$ >"$1"; exec tshark -q -i eth0 -w "$2" -f "udp port 6454"' tshark \
    "$work/tshark.pid" "$pcap" >"$work/tshark.log" 2>&1 &
for _ in $(seq 1 300); do grep -q "Capturing on" "$work/tshark.log" && break; sleep 0.1; done

on2 sh -c 'echo $$ >"$1"; exec Xvfb -displayfd 3 -screen 0 1600x1000x24 -dpi 96 -nolisten tcp \
    3>"$2"' xvfb "$work/xvfb.pid" "$work/display" >"$work/xvfb.log" 2>&1 &
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
d=$(head -n1 "$work/display")
[ -n "$d" ] || die "Xvfb did not start"
X() { on2 env DISPLAY=":$d" "$@"; }

mkdir -p "$work/home"
on2 env DISPLAY=":$d" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local" GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
    sh -c 'echo $$ >"$1"; exec "$2"' tessra "$work/tessra.pid" "$bin/Tessrav4" \
    >"$work/tessra.log" 2>&1 &
main=$(X timeout 40 bash -c 'until id=$(xdotool search --onlyvisible --name "^Tessra v4" \
    2>/dev/null | head -n1) && [ -n "$id" ]; do sleep 0.2; done; echo "$id"') ||
    die "no main window"
# olad answers the program's polls: its node becomes an item within a few seconds.
sleep 8

shot() { # name
    X sh -c "xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >'$art/rdm-panel-$1.png'" 2>/dev/null
}
xdo() { X xdotool "$@"; }
X xdotool windowfocus --sync "$main" key --clearmodifiers alt+r sleep 0.8 key Return
sleep 15
shot rdm-on
# The RDM Devices category of the resource tree, opened; its first device selected.
xdo mousemove 83 200 click --repeat 2 --delay 80 1 sleep 1.5
shot tree
# The last row of the RDM Devices list that opened: olad's plain dummy responder.
xdo mousemove 271 348 click 1 sleep 2
shot panel
# Identify On, the panel's first button.
xdo mousemove 1287 741 click 1 sleep 3
shot identify
# Refresh of the Sensors section: one GET of SENSOR_VALUE per sensor.
xdo mousemove 1287 866 click 1 sleep 3
shot sensors
stop "$work/tshark.pid" >/dev/null
cp "$pcap" "$art/rdm-panel.pcapng" 2>/dev/null

fail=0
sets=$(tshark -r "$pcap" -Y "artnet.header.opcode == 0x8300 && ip.src == 198.18.0.2 && \
    rdm.cc == 0x30 && rdm.pid == 0x1000" -T fields -e rdm.dst -e rdm.pd 2>/dev/null)
echo "IDENTIFY_DEVICE SETs (UID data): ${sets:-none}"
[ "$(echo "$sets" | grep -c .)" -eq 1 ] || { echo "FAIL: not one identify SET"; fail=1; }
uid=$(echo "$sets" | head -n1 | awk '{print $1}' | tr 'A-F' 'a-f' | sed 's/[^0-9a-f]//g; s/^\(....\)/\1:/')
ident=$(on1 ola_rdm_get -u 1 --uid "$uid" identify_device 2>&1)
echo "ola_rdm_get identify_device $uid: $ident"
echo "$ident" | grep -Eiq "identify.*(1|on|true)" ||
    { echo "FAIL: the responder does not identify"; fail=1; }
sensors=$(tshark -r "$pcap" -Y "artnet.header.opcode == 0x8300 && ip.src == 198.18.0.2 && \
    rdm.cc == 0x20 && rdm.pid == 0x0201" -T fields -e rdm.dst -e rdm.pd.sensor.nr 2>/dev/null |
    tr 'A-F' 'a-f' | sed 's/[^0-9a-f\t]//g' | sort | tr '\t\n' ': ')
echo "SENSOR_VALUE GETs (UID:sensor): ${sensors:-none}"
[ "$sensors" = "7a70ffffff00:0 7a70ffffff00:1 7a70ffffff00:2 " ] ||
    { echo "FAIL: not one sensor GET per sensor of the shown device"; fail=1; }
malformed=$(tshark -r "$pcap" -Y "_ws.malformed && ip.src == 198.18.0.2" 2>/dev/null | wc -l)
[ "$malformed" -eq 0 ] || { echo "FAIL: $malformed malformed datagrams from the program"; fail=1; }
stop "$work/tessra.pid" || exit 1
[ $fail -eq 0 ] && echo "PASS"
exit $fail
