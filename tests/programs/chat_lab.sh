#!/usr/bin/env bash
# Two stations chat. Hosts A (198.18.0.1) and B (198.18.0.2) sit in network namespaces of
# their own on one bridge; each runs Tessrav4 under its own Xvfb with its own home and
# settings. The stations differ by their user name, which a chat packet carries: each sees
# the root user under a name of its own (stationA, stationB) through a private mount of a
# copied /etc/passwd. xdotool drives both windows: A types and sends, B answers, B exports its
# chat through the context menu and the save dialog. tshark on the bridge captures UDP
# 6517: the chat packets must carry the texts, typing states, counters and user names, and
# B's export must list A's message and B's answer, one "time sender message" line each.
# Pictures of B's window with the chat (docked, then floated) are kept as artefacts.
#   chat_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: chat_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root for the namespaces"
for t in ip tshark xdotool xmodmap Xvfb xwd xwdtopnm pnmtopng unshare mount python3; do
    command -v $t >/dev/null || skip "$t missing"
done
[ -x "$bin/Tessrav4" ] || { echo "FAIL: $bin/Tessrav4 missing"; exit 1; }
bin=$(cd "$bin" && pwd)

pre=tchat$$
br=${pre}br
work=$(mktemp -d)
chmod 755 "$work"
art=${TESSRA_ARTIFACT_DIR:-$bin/../artifacts}
mkdir -p "$art"
textA="Hello from A, grüße"
textB="Hi A, B here"
# Positions inside the main window, which fills the screen (Xvfb 1280x900, 96 dpi), once
# the chat pane is shown below the plan: its text field, its message list and its caption.
field=(640 878)
list=(660 851)
caption=(520 808)

stop() { # pid file
    local pid
    pid=$(cat "$1" 2>/dev/null) || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
    echo "FAIL: pid $pid did not end within 10 s of SIGTERM"
    tail -n 20 "${1%.pid}.log"
    kill -KILL "$pid" 2>/dev/null
    return 1
}
cleanup() {
    for p in tessraA tessraB xvfbA xvfbB tshark; do stop "$work/$p.pid" >/dev/null; done
    wait 2>/dev/null
    for ns in ${pre}a ${pre}b "$br"; do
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
    for h in A B; do echo "--- Tessrav4 $h:"; tail -n 20 "$work/tessra$h.log"; done
    exit 1
}

ip netns add "$br" && ip -n "$br" link add br0 type bridge && ip -n "$br" link set br0 up ||
    die "bridge namespace"
k=0
for h in a b; do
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

pcap=$work/chat.pcapng
ip netns exec "$br" tshark -q -i br0 -w "$pcap" -f "udp port 6517" >"$work/tshark.log" 2>&1 &
echo $! >"$work/tshark.pid"
for _ in $(seq 1 600); do grep -q "Capturing on" "$work/tshark.log" && break; sleep 0.1; done
grep -q "Capturing on" "$work/tshark.log" || die "tshark did not start"

# One Xvfb per host, inside its namespace, on a display number of its own choice.
start_station() { # A|B namespace user-name
    local h=$1 ns=$2 user=$3 home=$work/home$1 d run
    mkdir -p "$home/.config" "$home/.local"
    sed "s/^root:/$user:/" /etc/passwd >"$work/passwd$h"
    ip netns exec "$ns" Xvfb -displayfd 3 -screen 0 1280x900x24 -dpi 96 -noreset -nolisten tcp \
        3>"$work/display$h" >"$work/xvfb$h.log" 2>&1 &
    echo $! >"$work/xvfb$h.pid"
    for _ in $(seq 1 100); do [ -s "$work/display$h" ] && break; sleep 0.1; done
    d=$(head -n1 "$work/display$h")
    [ -n "$d" ] || die "Xvfb of host $h did not start"
    echo "$d" >"$work/display$h"
    # xdotool types a letter the key map lacks on a key code lent for a moment; a slow
    # program reads the key after it is given back (an "ü" went missing or came out as "ß"). The
    # letters of the texts get keys of their own.
    ip netns exec "$ns" env DISPLAY=":$d" xmodmap -e "keycode 248 = udiaeresis Udiaeresis" \
        -e "keycode 230 = ssharp" || die "key map of host $h"
    run=(env -i PATH="$PATH" "${san_env[@]}" HOME="$home" XDG_CONFIG_HOME="$home/.config"
        XDG_DATA_HOME="$home/.local" DISPLAY=":$d" GDK_BACKEND=x11 NO_AT_BRIDGE=1
        GSETTINGS_BACKEND=memory LC_ALL=C.UTF-8 LANG=C.UTF-8 "$bin/Tessrav4")
    # Each step execs the next, so the pid is the program's.
    (cd "$home" && exec ip netns exec "$ns" unshare --mount --propagation private \
        sh -c 'mount --bind "$1" /etc/passwd || exit 1; shift; exec "$@"' _ \
        "$work/passwd$h" "${run[@]}") >"$work/tessra$h.log" 2>&1 &
    echo $! >"$work/tessra$h.pid"
}
start_station A ${pre}a stationA
start_station B ${pre}b stationB

xdo() { # A|B args...
    local h=$1
    shift
    ip netns exec ${pre}${h,,} env DISPLAY=":$(cat "$work/display$h")" xdotool "$@"
}
menu_up() { # A|B: waits for the right click's menu on that station (menu_up.py)
    ip netns exec ${pre}${1,,} env DISPLAY=":$(cat "$work/display$1")" \
        python3 "$(dirname "$0")/menu_up.py" || die "no menu came up on $1"
    sleep 0.2
}
window() { # A|B title [seconds]: the first window with exactly that title (default 30 s)
    timeout "${3:-30}" bash -c 'until id=$(ip netns exec "$1" env DISPLAY="$2" \
        xdotool search --name "^$3\$" 2>/dev/null | head -n1) && [ -n "$id" ]; do
        sleep 0.2; done; echo "$id"' _ ${pre}${1,,} ":$(cat "$work/display$1")" "$2"
}
echo "[${SECONDS}s] stations starting"
wA=$(window A "Tessra v4 by VEK lighting") || die "no main window on A"
wB=$(window B "Tessra v4 by VEK lighting") || die "no main window on B"
sleep 1

# The chat pane is hidden at first: View > Show Chat Panel (the menu's last entry). Alt-v is
# Add VLAN's shortcut: F10 opens File, two to the right is View, Up from no entry is the last.
for h in A B; do
    w=$([ $h = A ] && echo "$wA" || echo "$wB")
    xdo $h windowfocus --sync "$w" key --window "$w" F10 sleep 0.5 key Right sleep 0.2 \
        key Right sleep 0.3 key Up sleep 0.2 key Return
done
sleep 0.5

say() { # A|B window text: type into the chat field (typing notices go out), then Enter
    # "type" takes the rest of a command line, so it ends one.
    xdo "$1" mousemove --window "$2" "${field[0]}" "${field[1]}" click 1 sleep 0.3 \
        type --delay 40 "$3"
    xdo "$1" sleep 0.3 key Return
}
# tshark takes a moment before it captures; the chat starts only then.
for _ in $(seq 1 300); do grep -q "Capturing on" "$work/tshark.log" && break; sleep 0.1; done
grep -q "Capturing on" "$work/tshark.log" || die "tshark did not start"
echo "[${SECONDS}s] chat panes shown"
say A "$wA" "$textA"
sleep 1
say B "$wB" "$textB"
sleep 1

echo "[${SECONDS}s] chatted"
# B exports its chat: context menu of the list, "Export", the save dialog.
export=$work/homeB/chat-export
xdo B mousemove --window "$wB" "${list[0]}" "${list[1]}" click 3
menu_up B
xdo B key Down Down Return
dlg=$(window B "Save chat as") || die "no save dialog on B"
xdo B sleep 0.5 windowfocus --sync "$dlg" key --clearmodifiers ctrl+a type --delay 10 "$export"
xdo B key Return
for _ in $(seq 1 50); do [ -s "$export.txt" ] && break; sleep 0.1; done

# B's whole main window as it stands, chat docked; the docked chat is one row high, so for
# a second picture B's chat pane is dragged out by its caption into a floating frame.
ip netns exec ${pre}b xwd -display ":$(cat "$work/displayB")" -id "$wB" -silent |
    xwdtopnm 2>/dev/null | pnmtopng >"$art/chat-lab-station-b-window.png" 2>/dev/null ||
    echo "note: no window picture"
drag=(mousemove --window "$wB" "${caption[0]}" "${caption[1]}" mousedown 1)
for step in 1 2 3 4 5 6; do
    drag+=(sleep 0.1 mousemove --window "$wB" $((caption[0] - 40 * step))
        $((caption[1] - 70 * step)))
done
xdo B "${drag[@]}" sleep 0.1 mouseup 1
if float=$(window B Chat 5); then
    xdo B windowsize "$float" 640 300 windowmove "$float" 600 40 sleep 0.8
else
    echo "note: the chat pane did not float; the picture shows it docked"
fi
shot=$art/chat-lab-station-b.png
ip netns exec ${pre}b xwd -display ":$(cat "$work/displayB")" -root -silent |
    xwdtopnm 2>/dev/null | pnmtopng >"$shot" 2>/dev/null || echo "note: no screenshot"

echo "[${SECONDS}s] stopping"
for p in tessraA tessraB; do stop "$work/$p.pid" || fail=1; done
echo "[${SECONDS}s] stopped"
sleep 0.5
stop "$work/tshark.pid" >/dev/null
cp "$pcap" "$art/chat-lab.pcapng" 2>/dev/null

# Chat packets (opcode 0x201, 292 bytes) once each: a station sends one copy per broadcast
# address. Fields: source, typing state, counter, user, text.
tshark -r "$pcap" -Y "udp.dstport == 6517 && udp.length == 300" -T fields -e ip.src \
    -e udp.payload 2>/dev/null | python3 -c '
import sys
seen = []
for line in sys.stdin:
    src, payload = line.split()
    b = bytes.fromhex(payload.replace(":", ""))
    if b[6:8] != b"\x02\x01":
        continue
    text = b[8:264].split(b"\0")[0].decode("utf-8", "replace")
    user = b[272:292].split(b"\0")[0].decode("utf-8", "replace")
    rec = (src, str(b[268]), str(b[267]), user, text)
    if not seen or seen[-1] != rec:
        seen.append(rec)
for rec in seen:
    print("\t".join(rec))
' >"$work/chat.tsv"
echo "chat packets (source, state, counter, user, text):"
cat "$work/chat.tsv"

expect() { # description awk-condition
    awk -F'\t' "$2 { found = 1 } END { exit !found }" "$work/chat.tsv" ||
        { echo "FAIL: $1"; fail=1; }
}
expect "A's typing notice" '$1 == "198.18.0.1" && $2 == "1" && $4 == "stationA" && $5 == ""'
expect "A's message with counter 0" \
    '$1 == "198.18.0.1" && $2 == "0" && $3 == "0" && $4 == "stationA" && $5 == "'"$textA"'"'
expect "A's stopped typing" '$1 == "198.18.0.1" && $2 == "2" && $4 == "stationA"'
expect "B's typing notice" \
    '$1 == "198.18.0.2" && $2 == "1" && $3 == "0" && $4 == "stationB" && $5 == ""'
expect "B's answer with the next counter (1)" \
    '$1 == "198.18.0.2" && $2 == "0" && $3 == "1" && $4 == "stationB" && $5 == "'"$textB"'"'
expect "B's stopped typing" '$1 == "198.18.0.2" && $2 == "2" && $4 == "stationB"'
# Order: A types, sends; B types only after A's message, then sends.
awk -F'\t' '$2 == "0" { m[$1] = NR } $1 == "198.18.0.2" && $2 == "1" && !t { t = NR }
    END { exit !(m["198.18.0.1"] && t > m["198.18.0.1"] && m["198.18.0.2"] > t) }' \
    "$work/chat.tsv" || { echo "FAIL: packets out of order"; fail=1; }

echo "B's export:"
if [ -s "$export.txt" ]; then
    cat "$export.txt"
    cp "$export.txt" "$art/chat-lab-export-b.txt"
    # Exactly two rows: A's message under A's user name, B's own under "Me"; the typing row
    # of A went when its message came.
    python3 - "$export.txt" "$textA" "$textB" <<'EOF' || fail=1
import re, sys
data = open(sys.argv[1], "rb").read()
lines = data.decode("utf-8").split("\n")
want = [("stationA", sys.argv[2]), ("Me", sys.argv[3])]
ok = data.endswith(b"\n") and lines[-1] == "" and len(lines) == len(want) + 1
for line, (sender, text) in zip(lines, want):
    ok = ok and re.fullmatch(r"\d\d:\d\d:\d\d " + re.escape(sender + " " + text), line) is not None
if not ok:
    print("FAIL: export lines differ from", want)
sys.exit(0 if ok else 1)
EOF
else
    echo "FAIL: B wrote no export at $export.txt"
    fail=1
fi
[ -s "$shot" ] && echo "pictures: $art/chat-lab-station-b-window.png $shot"
[ $fail -eq 0 ] && echo "PASS"
exit $fail
