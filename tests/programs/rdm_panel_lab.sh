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
. "$(dirname "$0")/ola_lab.sh"
ola_lab_start trdmp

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
