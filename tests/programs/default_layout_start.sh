#!/usr/bin/env bash
# The default layout file is applied when Tessrav4 starts. Run 1 shows the chat pane (which
# the built-in layout hides) and saves the show with Ctrl+S; that file, whose current layout
# has the chat shown, becomes the default layout with "Always use default Layout" on. Run 2
# starts with it and saves again: its current layout must have the chat shown. Run 3, with
# the default layout not in use, must start with the built-in layout (chat hidden). Pictures
# of runs 2 and 3 are kept.
#   default_layout_start.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: default_layout_start.sh BINDIR}
skip() { echo "SKIP: $*"; exit 77; }
[ -n "${DISPLAY:-}" ] || skip "no X display"
for t in xdotool python3; do command -v $t >/dev/null || skip "$t missing"; done
[ -x "$bin/Tessrav4" ] || { echo "FAIL: $bin/Tessrav4 missing"; exit 1; }
art=${TESSRA_ARTIFACT_DIR:-$bin/../artifacts}
mkdir -p "$art"
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
home=$work/home
conf="$home/.config/VEK lighting/Tessrav4.conf"
mkdir -p "$(dirname "$conf")"

. "$(dirname "$0")/station.sh"
save_as() { # path: Ctrl+S on a show without a name asks for one
    xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+s
    dlg=$(window "^Save file$" 10) || die "no save dialog"
    xdotool sleep 0.5 windowfocus --sync "$dlg" key --clearmodifiers ctrl+a type --delay 10 "$1"
    xdotool key Return
    for _ in $(seq 1 50); do [ -s "$1" ] && break; sleep 0.1; done
    [ -s "$1" ] || die "nothing saved at $1"
}
stop() {
    kill -TERM "$pid"
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 10 s"
    wait "$pid"; rc=$?; pid=
    [ $rc -eq 0 ] || die "Tessrav4 exited with $rc"
}
set_key() { # key value
    grep -v "^$1=" "$conf" >"$conf.new" 2>/dev/null
    printf '%s=%s\n' "$1" "$2" >>"$conf.new"
    mv "$conf.new" "$conf"
}
chat_shown() { # show-file: 0 when its current layout has the chat pane shown
    python3 - "$1" <<'PY'
import re, sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
text = ET.tostring(root.find("CurrentLayout"), encoding="unicode")
m = re.search(r"name=ChatPanel;[^|]*?state=(\d+)", text)
# wxAuiPaneInfo's hidden flag is bit 1.
shown = m is not None and not (int(m.group(1)) & 2)
print(sys.argv[1], "chat", "shown" if shown else "hidden")
sys.exit(0 if shown else 1)
PY
}

start
# View > Show Chat Panel (the menu's last entry). Alt-v is Add VLAN's shortcut: F10 opens
# File, two to the right is View, and Up from no entry is the last one.
xdotool windowfocus --sync "$main" key F10 sleep 0.5 key Right sleep 0.2 key Right sleep 0.3 \
    key Up sleep 0.2 key Return
sleep 1
save_as "$home/with-chat.tsl"
stop
chat_shown "$home/with-chat.tsl" || die "run 1 did not save the chat shown"

set_key LastShow ""
set_key DefaultLayoutLocation "$home/with-chat.tsl"
set_key UseDefaultLayout 1
start
shot default-layout-at-start "$main"
save_as "$home/run2.tsl"
stop
fail=0
chat_shown "$home/run2.tsl" || { echo "FAIL: the default layout was not applied at start"; fail=1; }

set_key LastShow ""
set_key UseDefaultLayout 0
start
shot built-in-layout-at-start "$main"
save_as "$home/run3.tsl"
stop
chat_shown "$home/run3.tsl" && { echo "FAIL: without UseDefaultLayout the chat must stay hidden"; fail=1; }
cp "$home"/*.tsl "$art/" 2>/dev/null
[ $fail -eq 0 ] && echo "PASS"
exit $fail
