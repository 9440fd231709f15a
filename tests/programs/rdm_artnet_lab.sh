#!/usr/bin/env bash
# RDM through another maker's Art-Net node, in the running program. Host 1 (198.18.0.1) runs
# olad with its dummy RDM responders patched to the universe of its Art-Net port; host 2
# (198.18.0.2) runs Tessrav4. Once olad's node is an item, the user switches RDM on from the
# RDM menu: the window title says so, the item is asked for its table of devices (tshark's
# Art-Net dissector decodes an OpTodRequest for Net 0, Address 1 to olad) and olad's table
# comes back. A picture of the window is kept as an artefact.
#   rdm_artnet_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: rdm_artnet_lab.sh BINDIR}
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root for the namespaces"
for t in ip tshark Xvfb xdotool olad ola_patch ola_dev_info runuser; do
    command -v $t >/dev/null || skip "$t missing"
done
id olad >/dev/null 2>&1 || skip "no olad user"
[ -x "$bin/Tessrav4" ] || { echo "FAIL: $bin/Tessrav4 missing"; exit 1; }
bin=$(cd "$bin" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)

pre=trdma$$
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
echo "$requests" | grep -Eq '^0(x00)?[[:space:]]+0(x00)?[[:space:]]+1[[:space:]]+(0x)?0?1$' ||
    { echo "FAIL: the request is not for Net 0, Address 1"; fail=1; }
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
