#!/usr/bin/env bash
# RDM through another maker's Art-Net node over a show day, in the running program. Host 1
# (198.18.0.1) runs olad with its dummy RDM responders; host 2 (198.18.0.2) runs Tessrav4,
# started before olad patches its Art-Net port to universe 1. After the patch the user
# switches RDM on: the table request goes to the new port address (tshark decodes Address 1)
# and the devices are listed with olad's UIDs. For 90 s (the lost time is 32 s) no device
# turns "Lost", sub-devices included, as the program asks the node's table again in time.
# RDM > RDM Discovery sends another table request; every ArtRdm carries a source UID that is
# not zero; a DMX start address typed into the property grid reads back with ola_rdm_get.
# Pictures of each step are kept.
#   rdm_show_day_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: rdm_show_day_lab.sh BINDIR}
. "$(dirname "$0")/ola_lab.sh"
OLA_LAB_PATCH_LATER=1 OLA_LAB_TOOLS="tshark ola_rdm_get ola_rdm_discover xwd xwdtopnm pnmtopng" \
    ola_lab_olad trdmd
ola_lab_capture
ola_lab_tessra

OLA_LAB_SHOTS=rdm-show-day
shot() { ola_lab_shot "$@"; }
check() { ola_lab_check "$@"; }
shot unpatched
ola_lab_patch
patched=$(date +%s.%N)
sleep 3 # a poll reply or two: the item follows the patch

enabled=$(date +%s)
ola_lab_rdm_on

# The rig as a show day has it: an hour is too long for a test, three lost times are not.
while [ $(($(date +%s) - enabled)) -lt 90 ]; do sleep 2; done
shot after-90s
lost=$(grep -c "Lost RDM Device" "$work/tessra.log")
check "no RDM device lost in 90 s ($lost lines)" [ "$lost" -eq 0 ]

# RDM > RDM Discovery, then olad's moving light's start address typed into the grid.
asked_before=$(date +%s.%N)
ola_lab_rdm_discovery
ola_lab_type_address 123

ola_lab_keep rdm-show-day
tod() { ola_lab_tod_requests "$@"; }
after_patch=$(tod "$patched")
echo "table requests after the patch (time net count addresses):"; echo "$after_patch" | head -n 20
first=$(echo "$after_patch" | head -n1)
# olad names four ports: port 0 on universe 1 now, the others on 0, so both are asked.
check "the first table request after the patch asks for Address 1" \
    sh -c "echo '$first' | grep -Eq '[[:space:]]0(x00)?[[:space:]]+[0-9]+[[:space:]]+(0x)?01(00)?$'"
count=$(echo "$after_patch" | grep -c .)
check "the table was asked for again while RDM was on ($count requests)" [ "$count" -ge 8 ]
after_discovery=$(tod "$asked_before" | grep -c .)
check "RDM Discovery sent a table request" [ "$after_discovery" -ge 1 ]

on1 ola_rdm_discover -u 1 2>/dev/null | grep -E '^[0-9a-f]{4}:[0-9a-f]{8}$' | sort >"$work/ola-uids.txt"
echo "responders: $(tr '\n' ' ' <"$work/ola-uids.txt")"
tshark -r "$pcap" -Y "artnet.header.opcode == 0x8300 && ip.src == 198.18.0.2" -T fields \
    -e rdm.dst -e rdm.src 2>/dev/null >"$work/artrdm.txt"
awk '{print $1}' "$work/artrdm.txt" | tr 'A-F' 'a-f' | sed 's/[^0-9a-f]//g; s/^\(....\)/\1:/' |
    sort -u >"$work/asked-uids.txt"
check "the program's devices are olad's responders" \
    sh -c "[ -s '$work/ola-uids.txt' ] && cmp -s '$work/ola-uids.txt' '$work/asked-uids.txt'"
sources=$(awk '{print $2}' "$work/artrdm.txt" | sort -u)
echo "ArtRdm source UIDs: $sources"
check "every ArtRdm has one source UID, not zero" \
    sh -c "[ \"\$(echo '$sources' | grep -c .)\" -eq 1 ] && ! echo '$sources' | grep -Eq '^(0+[:.]?)+0*$'"

sets=$(tshark -r "$pcap" -Y "artnet.header.opcode == 0x8300 && ip.src == 198.18.0.2 && \
    rdm.cc == 0x30 && rdm.pid == 0x00f0" -T fields -e rdm.dst 2>/dev/null | head -n1)
uid=$(echo "$sets" | tr 'A-F' 'a-f' | sed 's/[^0-9a-f]//g; s/^\(....\)/\1:/')
echo "DMX_START_ADDRESS SET to: ${uid:-none}"
address=$( [ -n "$uid" ] && on1 ola_rdm_get -u 1 --uid "$uid" dmx_start_address 2>&1 | grep -o '[0-9]\+' | tail -n1)
check "the start address typed in the grid reads back as 123 (${address:-none})" [ "${address:-0}" = 123 ]
malformed=$(tshark -r "$pcap" -Y "_ws.malformed && ip.src == 198.18.0.2" 2>/dev/null | wc -l)
check "no malformed datagram from the program" [ "$malformed" -eq 0 ]
stop "$work/tessra.pid" || exit 1
[ $fail -eq 0 ] && echo "PASS"
exit $fail
