#!/usr/bin/env bash
# A station's open show survives the show file of another station arriving under its name.
# Hosts A (198.18.0.1) and B (198.18.0.2) each run Tessrav4 with a show named stage.tsl of
# their own; B also sends Art-Net for universe 9 to A, which adds it to A's show: a change A
# has not saved. A then synchronizes B's show file into its own show folder, four times:
#  1. "Download": A's file stays as it was, B's lands beside it as
#     "stage (from 198.18.0.2).tsl" and a "Message" box names it.
#  2. "Download and open", "Save Changes?" answered Cancel: A's show stays open, unchanged on
#     disk; B's file lands beside it again ("..., 2").
#  3. "Download and open", Yes: A's file now holds universe 9, B's ("..., 3") is open.
#  4. A starts afresh with its change again; "Download and open", No: A's file is as it was,
#     B's is open.
# Every file B sent is byte for byte B's. Pictures of the boxes are kept as artefacts.
#   station_open_show_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: station_open_show_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tsos Tessrav4 tessra-dmx-sender -- python3 cmp
cleanup() { lab_down tessraA tessraB xvfbB; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    for h in A B; do echo "--- Tessrav4 $h:"; tail -n 25 "$work/tessra$h.log"; done
    exit 1
}
fail=0
check() { # description command...
    local what=$1
    shift
    "$@" || { echo "FAIL: $what"; fail=1; }
}

lab_up 2
lab_display
# B's display, beside A's (d).
onB sh -c 'echo $$ >"$1"; exec Xvfb -displayfd 3 -screen 0 1280x900x24 -dpi 96 -noreset \
    -nolisten tcp 3>"$2"' xvfb "$work/xvfbB.pid" "$work/displayB" >"$work/xvfbB.log" 2>&1 &
for _ in $(seq 1 100); do [ -s "$work/displayB" ] && break; sleep 0.1; done
dB=$(head -n1 "$work/displayB")
[ -n "$dB" ] || die "B's Xvfb did not start"

ns() { [ "$1" = A ] && echo "${pre}1" || echo "${pre}2"; }
disp() { [ "$1" = A ] && echo "$d" || echo "$dB"; }
xdo() { local h=$1; shift; ip netns exec "$(ns "$h")" env DISPLAY=":$(disp "$h")" xdotool "$@"; }
window() { # H TITLE [SECONDS]: the first visible window with exactly that title
    timeout "${3:-30}" bash -c 'until id=$(ip netns exec "$1" env DISPLAY="$2" timeout 5 \
        xdotool search --onlyvisible --name "^$3\$" 2>/dev/null | head -n1) && [ -n "$id" ]; do
        sleep 0.2; done; echo "$id"' _ "$(ns "$1")" ":$(disp "$1")" "$2"
}
gone() { # H TITLE [SECONDS]
    timeout "${3:-30}" bash -c 'while ip netns exec "$1" env DISPLAY="$2" \
        xdotool search --onlyvisible --name "^$3\$" >/dev/null 2>&1; do sleep 0.2; done' _ \
        "$(ns "$1")" ":$(disp "$1")" "$2"
}
shot_round=start
picture() { # H NAME WINDOW
    ip netns exec "$(ns "$1")" xwd -display ":$(disp "$1")" -id "$3" -silent 2>/dev/null |
        xwdtopnm 2>/dev/null | pnmtopng >"$art/station-open-show-$shot_round-$2.png" 2>/dev/null ||
        echo "note: no picture $2"
}
. "$here/station_dialogs.sh"

start_station() { # H HOME
    local h=$1 home=$2
    mkdir -p "$home/.config" "$home/.local"
    (cd "$home" && exec ip netns exec "$(ns "$h")" env -i PATH="$PATH" ${san_env[@]+"${san_env[@]}"} \
        HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local" \
        DISPLAY=":$(disp "$h")" GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
        LC_ALL=C.UTF-8 LANG=C.UTF-8 sh -c 'echo $$ >"$1"; exec "$2"' tessra "$work/tessra$h.pid" \
        "$bin/Tessrav4") >"$work/tessra$h.log" 2>&1 &
}
# open_last H SHOW: answers the last-show offer and waits for the title; prints the window.
open_last() {
    local offer
    window "$1" "Tessra v4 by VEK lighting" >/dev/null || die "no main window on $1"
    offer=$(window "$1" "$2" 15) || die "no last-show offer on $1"
    xdo "$1" windowfocus --sync "$offer" sleep 0.2 key Return
    window "$1" "Tessra v4 by VEK lighting - stage" 20 || die "the show did not load on $1"
}

showA=$work/homeA/show
mkdir -p "$showA" "$work/homeA/.config/VEK lighting" "$work/homeB/.config/VEK lighting"
u='<Universe><Generic ID="%s" Name="%s" Universe_Type="1" Description="Universe"/></Universe>'
printf '<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0">\n<Universes>'"$u"'</Universes>\n</Tessra>\n' \
    1 "A's own" >"$work/stageA.tsl"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0">\n<Universes>'"$u$u"'</Universes>\n</Tessra>\n' \
    2 "B's first" 3 "B's second" >"$work/homeB/stage.tsl"
printf 'LastShow=%s\n' "$work/homeB/stage.tsl" >"$work/homeB/.config/VEK lighting/Tessrav4.conf"
start_station B "$work/homeB"
wB=$(open_last B "$work/homeB/stage.tsl")

# startA: A afresh with its own stage.tsl, then universe 9 from the network; sets wA.
startA() {
    cp "$work/stageA.tsl" "$showA/stage.tsl"
    printf 'LastShow=%s\n' "$showA/stage.tsl" >"$work/homeA/.config/VEK lighting/Tessrav4.conf"
    start_station A "$work/homeA"
    wA=$(open_last A "$showA/stage.tsl")
    timeout 20 bash -c 'until grep -q "FileUploader server 198.18.0.2" "$1"; do sleep 0.2; done' _ \
        "$work/tessraA.log" || die "A did not hear B"
    onB "$bin/tessra-dmx-sender" artnet 198.18.0.1 --universe 9 --universes 1 --fps 10 \
        --frames 20 >"$work/sender.log" 2>&1 || die "the sender did not run"
    sleep 1
}
# sync_show ANSWER: Synchronize .tsl File on A into A's show folder; ANSWER plain or open.
# Open Recent is enabled once a show was opened: one more step down than without.
sync_show() {
    local arg=
    [ "$1" = plain ] && arg=plain
    DOWNS=6 synchronize A "$wA" 1
    if ! window A "Download tsl file" 4 >/dev/null; then
        xdo A key Escape sleep 0.3 key Escape sleep 0.3 key Escape sleep 0.5
        DOWNS=5 synchronize A "$wA" 1
    fi
    answer_dialogs A "Download tsl file" "$showA" $arg
}
# until_file PATH: waits for B's file at PATH.
until_file() {
    timeout 20 bash -c 'until [ -s "$1" ]; do sleep 0.2; done' _ "$1" || { echo "FAIL: nothing at $1"; fail=1; }
    check "$(basename "$1") is not B's file" cmp -s "$work/homeB/stage.tsl" "$1"
}
# save_question ANSWER: "Save Changes?" (caption "Open File") on A, answered Return (Yes),
# Escape (Cancel) or alt+n (No).
save_question() {
    local q
    q=$(window A "Open File" 20) || die "no \"Save Changes?\" on A"
    picture A save-changes "$q"
    xdo A sleep 0.3 windowfocus --sync "$q" key --clearmodifiers "$1"
    gone A "Open File" 5 || die "the question stayed open"
}
title_is() { window A "Tessra v4 by VEK lighting - $1" 15 >/dev/null; }
holds9() { grep -q 'ID="9"' "$1"; }

startA
shot_round=download
sync_show plain
message_box A kept 20 || { echo "FAIL: no message naming the kept file"; fail=1; }
until_file "$showA/stage (from 198.18.0.2).tsl"
check "A's file changed on a plain download" cmp -s "$work/stageA.tsl" "$showA/stage.tsl"
check "A's show did not stay open" title_is stage
echo "[download] kept: $(ls "$showA" | tr '\n' '|')"

shot_round=cancel
sync_show open
save_question Escape
until_file "$showA/stage (from 198.18.0.2, 2).tsl"
check "A's file changed on Cancel" cmp -s "$work/stageA.tsl" "$showA/stage.tsl"
check "A's show did not stay open on Cancel" title_is stage

shot_round=yes
sync_show open
save_question Return
until_file "$showA/stage (from 198.18.0.2, 3).tsl"
check "A's change (universe 9) was not saved on Yes" holds9 "$showA/stage.tsl"
check "B's show was not opened on Yes" title_is "stage \\(from 198.18.0.2, 3\\)"
check "B's file took A's change" bash -c '! grep -q "ID=\"9\"" "$0"' "$showA/stage (from 198.18.0.2, 3).tsl"
echo "[yes] folder: $(ls "$showA" | tr '\n' '|')"

stop "$work/tessraA.pid" || fail=1
rm -f "$showA"/*
startA
shot_round=no
sync_show open
save_question alt+n
until_file "$showA/stage (from 198.18.0.2).tsl"
check "A's saved file changed on No" cmp -s "$work/stageA.tsl" "$showA/stage.tsl"
check "B's show was not opened on No" title_is "stage \\(from 198.18.0.2\\)"
echo "[no] folder: $(ls "$showA" | tr '\n' '|')"
check "A logged no kept file" grep -q "was kept as" "$work/tessraA.log"

stop "$work/tessraA.pid" || fail=1
stop "$work/tessraB.pid" || fail=1
[ $fail -eq 0 ] && echo "PASS" || tail -n 20 "$work/tessraA.log"
exit $fail
