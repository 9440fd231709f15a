#!/usr/bin/env bash
# Two stations exchange files, and a hostile peer tries its luck. Hosts A (198.18.0.1) and B
# (198.18.0.2) each run Tessrav4 under an Xvfb of their own; host C (198.18.0.3, also
# 198.19.0.3 outside the stations' subnet) runs hostile_station.py. tshark on the bridge
# captures UDP 2405 and 24583 and TCP 3009.
#  1. Each station learns the other (its trace names the other's address, never its own)
#     and the capture holds the 18-byte identity on both ports for every broadcast address.
#  2. B: File > Synchronize > Synchronize .tsl File while A has no show open: A answers
#     0x0040 and B shows the "Message" box.
#  3. B: Synchronize Fixture Library, "Download and set Path", a folder: A's library (main
#     file, two included files, the extra files) and then, unasked, its custom library arrive;
#     the includes "../../etc/passwd" of A's library are not sent; B's settings point at both.
#  4. C connects from outside the subnet: A hangs up without a byte.
#  5. A stops; C announces and answers B's requests with a huge length, a traversing name and
#     one byte per segment: the first fails, the others land inside the chosen folder only.
# Pictures of the dialogs are kept as artefacts.
#   station_exchange_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: station_exchange_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root for the namespaces"
for t in ip tshark xdotool Xvfb xwd xwdtopnm pnmtopng python3; do
    command -v $t >/dev/null || skip "$t missing"
done
[ -x "$bin/Tessrav4" ] || { echo "FAIL: $bin/Tessrav4 missing"; exit 1; }
bin=$(cd "$bin" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

pre=tsx$$
br=${pre}br
work=$(mktemp -d)
chmod 755 "$work"
art=${TESSRA_ARTIFACT_DIR:-$bin/../artifacts}
mkdir -p "$art"

stop() { # pid file
    local pid
    pid=$(cat "$1" 2>/dev/null) || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
    echo "FAIL: pid $pid did not end within 10 s of SIGTERM"
    kill -KILL "$pid" 2>/dev/null
    return 1
}
cleanup() {
    for p in tessraA tessraB xvfbA xvfbB tshark hostile; do stop "$work/$p.pid" >/dev/null; done
    wait 2>/dev/null
    for ns in ${pre}a ${pre}b ${pre}c "$br"; do
        ip netns pids "$ns" 2>/dev/null | xargs -r kill -KILL 2>/dev/null
        ip netns del "$ns" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail=0
die() {
    echo "FAIL: $*"
    for h in A B; do echo "--- Tessrav4 $h:"; tail -n 25 "$work/tessra$h.log"; done
    exit 1
}
check() { # description command...
    local what=$1
    shift
    "$@" || { echo "FAIL: $what"; fail=1; }
}

ip netns add "$br" && ip -n "$br" link add br0 type bridge && ip -n "$br" link set br0 up ||
    die "bridge namespace"
k=0
for h in a b c; do
    k=$((k + 1))
    ns=${pre}$h
    ip netns add "$ns" &&
        ip link add eth0 netns "$ns" type veth peer name p$k netns "$br" &&
        ip -n "$br" link set p$k master br0 up &&
        ip -n "$ns" link set lo up &&
        ip -n "$ns" addr add 198.18.0.$k/24 brd 198.18.0.255 dev eth0 &&
        ip -n "$ns" link set eth0 up &&
        ip -n "$ns" route add 255.255.255.255/32 dev eth0 || die "namespace of host $h"
done
# C also has an address outside the stations' subnet, and A a route back to it.
ip -n ${pre}c addr add 198.19.0.3/24 dev eth0 && ip -n ${pre}a route add 198.19.0.0/24 dev eth0 ||
    die "second subnet"

# A serves a library of three files with includes (one hostile), its extra files and a
# custom library.
lib=$work/homeA/library
mkdir -p "$lib/custom" "$work/homeA/.config/VEK lighting" "$work/homeB/.config" "$work/homeB/picked"
data=$here/../data/FixtureLibrary
cp "$data/Acme.txt" "$data/makers/Borealis.txt" "$data/test.txt" "$data/parameter.txt" "$lib/"
sed -e 's/makers\\Borealis.txt/Borealis.txt/' "$data/fixture.txt" >"$lib/fixture.txt"
# However deep the library lies, the second include reaches the real /etc/passwd.
printf '#include = "../../etc/passwd"\r\n#include = "%s"\r\n' "../../../../../../../../../../etc/passwd" >>"$lib/fixture.txt"
cp "$data/custom/fixture.txt" "$data/custom/test.txt" "$lib/custom/"
printf 'FixtureLibraryLocation=%s\nCustomFixtureLibraryLocation=%s\n' "$lib/fixture.txt" \
    "$lib/custom/fixture.txt" >"$work/homeA/.config/VEK lighting/Tessrav4.conf"

pcap=$work/exchange.pcapng
ip netns exec "$br" tshark -q -i br0 -w "$pcap" \
    -f "udp port 2405 or udp port 24583 or tcp port 3009" >"$work/tshark.log" 2>&1 &
echo $! >"$work/tshark.pid"
for _ in $(seq 1 300); do grep -q "Capturing on" "$work/tshark.log" && break; sleep 0.1; done
grep -q "Capturing on" "$work/tshark.log" || die "tshark did not start"

start_station() { # A|B namespace
    local h=$1 ns=$2 home=$work/home$1 d run
    ip netns exec "$ns" Xvfb -displayfd 3 -screen 0 1280x900x24 -dpi 96 -noreset -nolisten tcp \
        3>"$work/display$h" >"$work/xvfb$h.log" 2>&1 &
    echo $! >"$work/xvfb$h.pid"
    for _ in $(seq 1 100); do [ -s "$work/display$h" ] && break; sleep 0.1; done
    d=$(head -n1 "$work/display$h")
    [ -n "$d" ] || die "Xvfb of host $h did not start"
    echo "$d" >"$work/display$h"
    run=(env -i PATH="$PATH" "${san_env[@]}" HOME="$home" XDG_CONFIG_HOME="$home/.config"
        XDG_DATA_HOME="$home/.local" DISPLAY=":$d" GDK_BACKEND=x11 NO_AT_BRIDGE=1
        GSETTINGS_BACKEND=memory LC_ALL=C.UTF-8 LANG=C.UTF-8 "$bin/Tessrav4")
    (cd "$home" && exec ip netns exec "$ns" "${run[@]}") >"$work/tessra$h.log" 2>&1 &
    echo $! >"$work/tessra$h.pid"
}
xdo() { # A|B args...
    local h=$1
    shift
    ip netns exec ${pre}${h,,} env DISPLAY=":$(cat "$work/display$h")" xdotool "$@"
}
window() { # A|B title [seconds]: the first visible window with exactly that title
    timeout "${3:-30}" bash -c 'until id=$(ip netns exec "$1" env DISPLAY="$2" \
        xdotool search --onlyvisible --name "^$3\$" 2>/dev/null | head -n1) && [ -n "$id" ]; do
        sleep 0.2; done; echo "$id"' _ ${pre}${1,,} ":$(cat "$work/display$1")" "$2"
}
gone() { # A|B title [seconds]: waits until no visible window has that title
    timeout "${3:-30}" bash -c 'while ip netns exec "$1" env DISPLAY="$2" \
        xdotool search --onlyvisible --name "^$3\$" >/dev/null 2>&1; do sleep 0.2; done' _ \
        ${pre}${1,,} ":$(cat "$work/display$1")" "$2"
}
picture() { # A|B name window
    ip netns exec ${pre}${1,,} xwd -display ":$(cat "$work/display$1")" -id "$3" -silent |
        xwdtopnm 2>/dev/null | pnmtopng >"$art/station-exchange-$2.png" 2>/dev/null ||
        echo "note: no picture $2"
}
. "$here/station_dialogs.sh"

start_station A ${pre}a
start_station B ${pre}b
wA=$(window A "Tessra v4 by VEK lighting") || die "no main window on A"
wB=$(window B "Tessra v4 by VEK lighting") || die "no main window on B"
t0=$SECONDS
echo "Tessrav4 pids: A $(cat "$work/tessraA.pid"), B $(cat "$work/tessraB.pid")"
# 1. Discovery: the trace names the server heard.
timeout 15 bash -c 'until grep -q "FileUploader server 198.18.0.1" "$1"; do sleep 0.1; done' _ \
    "$work/tessraB.log" || die "B did not hear A"
timeout 15 bash -c 'until grep -q "FileUploader server 198.18.0.2" "$1"; do sleep 0.1; done' _ \
    "$work/tessraA.log" || die "A did not hear B"
echo "[$((SECONDS - t0))s after both windows] each station heard the other"
check "A took itself for a server" bash -c '! grep -q "FileUploader server 198.18.0.1" "$0"' "$work/tessraA.log"
check "B took itself for a server" bash -c '! grep -q "FileUploader server 198.18.0.2" "$0"' "$work/tessraB.log"

# 2. No show open on A.
synchronize B "$wB" 1
answer_dialogs B "Download tsl file" "$work/homeB/picked"
message_box B no-show || die "no message box for the missing show"
echo "[${SECONDS}s] no show on A: message shown"

# 3. The fixture library and then the custom library.
ended=$(grep -c "^Discard and Close" "$work/tessraB.log")
synchronize B "$wB" 2
answer_dialogs B "Download Fixture Library" "$work/homeB/picked"
got=$work/homeB/picked
timeout 20 bash -c 'until [ -s "$1/Custom Fixture Library/test.txt" ] &&
    [ $(grep -c "^Discard and Close" "$2") -ge $3 ]; do sleep 0.2; done' _ \
    "$got" "$work/tessraB.log" $((ended + 2)) || die "the custom library did not follow"
sleep 1
check "a message box came up during the library download" bash -c \
    '! ip netns exec "$0" env DISPLAY="$1" xdotool search --onlyvisible --name "^Message$" >/dev/null' \
    ${pre}b ":$(cat "$work/displayB")"
for f in fixture.txt Acme.txt Borealis.txt test.txt parameter.txt; do
    check "library file $f differs" cmp -s "$lib/$f" "$got/Fixture Library/$f"
done
for f in fixture.txt test.txt; do
    check "custom file $f differs" cmp -s "$lib/custom/$f" "$got/Custom Fixture Library/$f"
done
check "more than the library arrived" test "$(ls -A "$got/Fixture Library" | wc -l)" -eq 5
check "passwd arrived" test ! -e "$got/Fixture Library/passwd"
check "A did not refuse the include leaving its folder" \
    grep -q 'include "../../../../../../../../../../etc/passwd" leaves the library folder' "$work/tessraA.log"
echo "[${SECONDS}s] library and custom library arrived"

# 4. From outside the subnet nothing is served.
probe=$(ip netns exec ${pre}c python3 - "$here/hostile_station.py" <<'EOF'
import runpy, socket, sys
real = socket.create_connection
def from_outside(address, timeout=None, source_address=None):
    return real(address, timeout, ("198.19.0.3", 0))
socket.create_connection = from_outside
sys.argv = [sys.argv[1], "probe", "198.18.0.1"]
runpy.run_path(sys.argv[0], run_name="__main__")
EOF
)
echo "outside probe: $probe"
check "a peer outside the subnet was served" test "$probe" = "closed 0"
check "A did not log the refusal" grep -q "not on a local subnet" "$work/tessraA.log"

# 5. A goes; the hostile peer announces and answers B.
stop "$work/tessraA.pid" || fail=1
ip netns exec ${pre}c python3 "$here/hostile_station.py" serve 198.18.0.255 >"$work/hostile.log" 2>&1 &
echo $! >"$work/hostile.pid"
timeout 10 bash -c 'until grep -q "FileUploader server 198.18.0.3" "$1"; do sleep 0.2; done' _ \
    "$work/tessraB.log" || die "B did not hear the hostile peer"
mkdir -p "$work/homeB/hostile"
for round in huge-length traversing-name one-byte-segments; do
    ended=$(grep -c "^Discard and Close" "$work/tessraB.log")
    synchronize B "$wB" 1
    answer_dialogs B "Download tsl file" "$work/homeB/hostile" plain
    if [ $round = huge-length ]; then
        message_box B hostile-failed 15 || { echo "FAIL: no failure message for $round"; fail=1; }
    else
        timeout 15 bash -c 'until [ $(grep -c "^Discard and Close" "$1") -gt $2 ]; do sleep 0.2; done' _ \
            "$work/tessraB.log" "$ended" || { echo "FAIL: $round did not end"; fail=1; }
        sleep 0.5
        check "$round showed a message" bash -c \
            '! ip netns exec "$0" env DISPLAY="$1" xdotool search --onlyvisible --name "^Message$" >/dev/null' \
            ${pre}b ":$(cat "$work/displayB")"
    fi
    grep -q "^$round " "$work/hostile.log" || { echo "FAIL: the peer did not serve $round"; fail=1; }
done
echo "hostile folder: $(ls -A "$work/homeB/hostile" | tr '\n' ' ')"
check "the hostile files are not exactly slow.tsl and x.tsl" \
    test "$(ls -A "$work/homeB/hostile" | sort | tr '\n' ' ')" = "slow.tsl x.tsl "
# "Tessra Files" (or Documents) holds the starter library that the first start copies.
check "something landed beside the chosen folders" \
    test "$(ls -A "$work/homeB" | grep -v -e '^\.config$' -e '^\.local$' -e '^\.cache$' -e '^picked$' -e '^hostile$' \
        -e '^Tessra Files$' -e '^Documents$' | wc -l)" -eq 0
check "x.tsl escaped" test ! -e "$work/x.tsl"

stop "$work/tessraB.pid" || fail=1
conf="$work/homeB/.config/VEK lighting/Tessrav4.conf"
stored() { grep "^$1=" "$conf" 2>/dev/null | cut -d= -f2-; }
check "FixtureLibraryLocation is '$(stored FixtureLibraryLocation)'" \
    test "$(stored FixtureLibraryLocation)" = "$got/Fixture Library/fixture.txt"
check "CustomFixtureLibraryLocation is '$(stored CustomFixtureLibraryLocation)'" \
    test "$(stored CustomFixtureLibraryLocation)" = "$got/Custom Fixture Library/fixture.txt"
stop "$work/hostile.pid" >/dev/null
sleep 0.5
stop "$work/tshark.pid" >/dev/null
cp "$pcap" "$art/station-exchange-lab.pcapng" 2>/dev/null

# The announcements: the golden 18 bytes from A and B to each broadcast address, both ports.
tshark -r "$pcap" -Y "udp" -T fields -e ip.src -e ip.dst -e udp.dstport -e udp.payload \
    2>/dev/null | tr -d ':' | sort -u >"$work/udp.tsv"
golden=526967636865636b50726f62650030090200 # "RigcheckProbe", 0, 0x30 0x09, 0x02 0x00
for src in 198.18.0.1 198.18.0.2; do
    for dst in 198.18.0.255 255.255.255.255; do
        for port in 2405 24583; do
            check "no identity from $src to $dst:$port" \
                grep -qP "^$src\t$dst\t$port\t${golden}\$" "$work/udp.tsv"
        done
    done
done
check "a station sent something else on the discovery ports" bash -c \
    '! awk -F"\t" -v g="$1" "\$1 != \"198.18.0.3\" && \$4 != g" "$0" | grep -q .' \
    "$work/udp.tsv" "$golden"
# The not-available answer to B's Patchlist request: length 0, type 0x0040.
tshark -r "$pcap" -Y "tcp.srcport == 3009 && ip.src == 198.18.0.1 && tcp.len > 0" -T fields \
    -e tcp.payload 2>/dev/null | tr -d ':' >"$work/replies.txt"
check "A did not answer 0x0040" grep -q "^000000000040" "$work/replies.txt"
[ $fail -eq 0 ] && echo "PASS"
exit $fail
