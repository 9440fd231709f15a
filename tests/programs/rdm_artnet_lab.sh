#!/usr/bin/env bash
# RDM through another maker's Art-Net node, in the running program. Host 1 (198.18.0.1) runs
# olad with its dummy RDM responders patched to the universe of its Art-Net port; host 2
# (198.18.0.2) runs Tessrav4. Once olad's node is an item, the user switches RDM on from the
# RDM menu: the window title says so, the item is asked for its table of devices (tshark's
# Art-Net dissector decodes an OpTodRequest for Net 0, Addresses 1 and 0 to olad) and olad's table
# comes back. A picture of the window is kept as an artefact.
#   rdm_artnet_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: rdm_artnet_lab.sh BINDIR}
. "$(dirname "$0")/ola_lab.sh"
ola_lab_start trdma

X xdotool windowfocus --sync "$main" key --clearmodifiers alt+r sleep 0.8 key Return
rdm_title=
for _ in $(seq 1 50); do
    t=$(X xdotool getwindowname "$main" 2>/dev/null)
    case "$t" in *"[RDM Enabled]"*) rdm_title=$t; break ;; esac
    sleep 0.2
done
sleep 4
X sh -c "xwd -id $main -silent | xwdtopnm 2>/dev/null | pnmtopng >'$art/rdm-artnet.png'" 2>/dev/null ||
    echo "note: no picture"
stop "$work/tessra.pid" || exit 1
stop "$work/tshark.pid" >/dev/null
cp "$pcap" "$art/rdm-artnet.pcapng" 2>/dev/null

fail=0
[ -n "$rdm_title" ] || { echo "FAIL: the title does not say that RDM is on"; fail=1; }
requests=$(tshark -r "$pcap" -Y "artnet.header.opcode == 0x8000 && ip.src == 198.18.0.2 && \
    ip.dst == 198.18.0.1 && udp.length == 64" -T fields -e artnet.tod_request.net \
    -e artnet.tod_request.command -e artnet.tod_request.ad_count -e artnet.tod_request.address \
    2>/dev/null)
echo "ToD requests (net command count address): ${requests:-none}"
[ "$(echo "$requests" | grep -c .)" -eq 1 ] || { echo "FAIL: not one ToD request to olad"; fail=1; }
# olad names four ports, port 0 patched to universe 1 and the others on 0: both are asked.
echo "$requests" | grep -Eq '^0(x00)?[[:space:]]+0(x00)?[[:space:]]+2[[:space:]]+(0x)?0100$' ||
    { echo "FAIL: the request is not for Net 0, Addresses 1 and 0"; fail=1; }
tod=$(tshark -r "$pcap" -Y "artnet.header.opcode == 0x8100 && ip.src == 198.18.0.1" 2>/dev/null |
    wc -l)
echo "ToD data from olad: $tod"
[ "$tod" -ge 1 ] || { echo "FAIL: olad sent no table of devices"; fail=1; }
# The devices made from the table read themselves: GETs go out as ArtRdm to exactly the UIDs
# olad's responders have, each checked by the rdm dissector, and olad answers them.
tshark -r "$pcap" -Y "artnet.header.opcode == 0x8300 && ip.src == 198.18.0.2 && rdm.cc == 0x20" \
    -T fields -e rdm.dst -e rdm.checksum.status 2>/dev/null >"$work/gets.txt"
echo "ArtRdm GETs from the program: $(wc -l <"$work/gets.txt")"
on1 ola_rdm_discover -u 1 2>/dev/null | grep -E '^[0-9a-f]{4}:[0-9a-f]{8}$' | sort >"$work/ola-uids.txt"
awk '{print $1}' "$work/gets.txt" | tr 'A-F' 'a-f' | sed 's/[^0-9a-f]//g; s/^\(....\)/\1:/' |
    sort -u >"$work/get-uids.txt"
echo "responders: $(tr '\n' ' ' <"$work/ola-uids.txt")"
echo "asked: $(tr '\n' ' ' <"$work/get-uids.txt")"
[ -s "$work/ola-uids.txt" ] && cmp -s "$work/ola-uids.txt" "$work/get-uids.txt" ||
    { echo "FAIL: the program's RDM devices are not olad's responders"; fail=1; }
if grep -qv "Good\|1$" "$work/gets.txt"; then
    echo "FAIL: an ArtRdm with a bad RDM checksum"; fail=1
fi
answers=$(tshark -r "$pcap" -Y "artnet.header.opcode == 0x8300 && ip.src == 198.18.0.1 && \
    rdm.cc == 0x21" 2>/dev/null | wc -l)
echo "ArtRdm answers from olad: $answers"
[ "$answers" -ge 1 ] || { echo "FAIL: olad answered no GET"; fail=1; }
# One request in flight: between two GETs of the program comes olad's answer to the first.
twice=$(tshark -r "$pcap" -Y "artnet.header.opcode == 0x8300" -T fields -e ip.src 2>/dev/null |
    awk '$1 == "198.18.0.2" && last == "198.18.0.2" { n++ } { last = $1 } END { print n + 0 }')
[ "$twice" -eq 0 ] || { echo "FAIL: $twice ArtRdm requests sent while one waited"; fail=1; }
malformed=$(tshark -r "$pcap" -Y "_ws.malformed && ip.src == 198.18.0.2" 2>/dev/null | wc -l)
[ "$malformed" -eq 0 ] || { echo "FAIL: $malformed malformed datagrams from the program"; fail=1; }
[ $fail -eq 0 ] && echo "PASS"
exit $fail
