#!/usr/bin/env bash
# RDM behind the second port of another maker's Art-Net node, in the running program. Host 1
# (198.18.0.1) runs olad: its Art-Net input port 1 is patched to the universe of the dummy
# RDM responders (universe 2), port 0 to an empty one (universe 1); host 2 (198.18.0.2) runs
# Tessrav4. The user switches RDM on: one table request asks for both port addresses (tshark
# decodes them), the responders are listed and read through port address 2 (olad answers the
# GETs), a DMX start address typed into the grid reads back with ola_rdm_get on universe 2,
# and RDM > RDM Discovery asks again within seconds, as its log line says. Pictures of each
# step are kept.
#   rdm_artnet_ports_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: rdm_artnet_ports_lab.sh BINDIR}
. "$(dirname "$0")/ola_lab.sh"
OLA_LAB_PATCH_LATER=1 OLA_LAB_TOOLS="tshark ola_rdm_get ola_rdm_discover xwd xwdtopnm pnmtopng" \
    ola_lab_olad trdmq
on1 ola_patch -d 1 -p 0 -u 2 >/dev/null 2>&1
on1 ola_patch -d 2 -p 1 -i -u 2 >/dev/null 2>&1
on1 ola_patch -d 2 -p 0 -i -u 1 >/dev/null 2>&1
olad_patched on1 2 2 && olad_patched on1 1 1 || die "olad did not take the patch"
ola_lab_capture
ola_lab_tessra

OLA_LAB_SHOTS=rdm-artnet-ports
check() { ola_lab_check "$@"; }

enabled=$(date +%s.%N)
ola_lab_rdm_on
# RDM > RDM Discovery: its table request goes out at once.
sleep 2
asked=$(date +%s.%N)
ola_lab_rdm_discovery
ola_lab_type_address 123

ola_lab_keep rdm-artnet-ports
tod() { ola_lab_tod_requests "$@"; }
after_on=$(tod "$enabled")
echo "table requests after RDM on (time net count addresses):"; echo "$after_on" | head -n 8
first=$(echo "$after_on" | head -n1 | awk '{print $4}' | tr 'A-F' 'a-f' | sed 's/^0x//')
asks=$(echo "$first" | fold -w2 | grep -cx '0[12]')
check "the first table request asks for port addresses 1 and 2 ($first)" [ "$asks" -eq 2 ]
first_discovery=$(tod "$asked" | head -n1 | awk '{print $1}')
delay=$(awk -v a="$asked" -v b="${first_discovery:-0}" 'BEGIN { printf "%.1f", b - a }')
echo "RDM Discovery's table request after the click: ${delay} s"
check "RDM Discovery asked within 3 s of the click" \
    awk -v a="$asked" -v b="${first_discovery:-0}" 'BEGIN { exit !(b > a && b - a < 3) }'
check "the log says that discovery is under way" \
    grep -q "Log: RDM Discovery started on 1 network item(s)" "$work/tessra.log"

tod_data=$(tshark -r "$pcap" -Y "artnet.header.opcode == 0x8100 && ip.src == 198.18.0.1" \
    -T fields -e artnet.tod_data.address -e artnet.tod_data.uid_count 2>/dev/null | sort -u)
echo "olad's tables (address count): $(echo "$tod_data" | tr '\n' ' ')"

on1 ola_rdm_discover -u 2 2>/dev/null | grep -E '^[0-9a-f]{4}:[0-9a-f]{8}$' | sort >"$work/ola-uids.txt"
echo "responders behind port 1: $(tr '\n' ' ' <"$work/ola-uids.txt")"
# Every ArtRdm of the program goes to port address 2 (Net 0, Address 2), to olad's responders.
tshark -r "$pcap" -Y "artnet.header.opcode == 0x8300 && ip.src == 198.18.0.2" -T fields \
    -e artnet.rdm.net -e artnet.rdm.address -e rdm.dst -e rdm.cc 2>/dev/null >"$work/artrdm.txt"
echo "ArtRdm from the program: $(wc -l <"$work/artrdm.txt")"
awk '{print $3}' "$work/artrdm.txt" | tr 'A-F' 'a-f' | sed 's/[^0-9a-f]//g; s/^\(....\)/\1:/' |
    sort -u >"$work/asked-uids.txt"
check "the program's devices are the responders behind port 1" \
    sh -c "[ -s '$work/ola-uids.txt' ] && cmp -s '$work/ola-uids.txt' '$work/asked-uids.txt'"
elsewhere=$(awk '$2 !~ /^(0x)?0?2$/' "$work/artrdm.txt" | wc -l)
check "every ArtRdm goes to port address 2 ($elsewhere elsewhere)" \
    sh -c "[ -s '$work/artrdm.txt' ] && [ $elsewhere -eq 0 ]"
answers=$(tshark -r "$pcap" -Y "artnet.header.opcode == 0x8300 && ip.src == 198.18.0.1 && \
    rdm.cc == 0x21 && rdm.rt == 0x00" 2>/dev/null | wc -l)
check "olad answered GETs with ACKs ($answers)" [ "$answers" -ge 1 ]

sets=$(awk '$4 ~ /^(0x)?30$/' "$work/artrdm.txt" | head -n1)
echo "SET from the program (net address uid cc): ${sets:-none}"
uid=$(echo "$sets" | awk '{print $3}' | tr 'A-F' 'a-f' | sed 's/[^0-9a-f]//g; s/^\(....\)/\1:/')
address=$( [ -n "$uid" ] && on1 ola_rdm_get -u 2 --uid "$uid" dmx_start_address 2>&1 | grep -o '[0-9]\+' | tail -n1)
check "the start address typed in the grid reads back as 123 on universe 2 (${address:-none})" \
    [ "${address:-0}" = 123 ]
malformed=$(tshark -r "$pcap" -Y "_ws.malformed && ip.src == 198.18.0.2" 2>/dev/null | wc -l)
check "no malformed datagram from the program" [ "$malformed" -eq 0 ]
stop "$work/tessra.pid" || exit 1
[ $fail -eq 0 ] && echo "PASS"
exit $fail
