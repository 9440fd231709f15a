#!/usr/bin/env bash
# Tessrav4 starts maximised and its mended commands act when driven as a user does: Highlight
# (Ctrl+H) asks first and, after Yes, paints its tool orange, and a second Ctrl+H switches it
# off at once without a question; Get File Info (Ctrl+Shift+I) shows the show summary.
# Pictures of each state are kept.
#   menu_commands.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: menu_commands.sh BINDIR}
skip() { echo "SKIP: $*"; exit 77; }
[ -n "${DISPLAY:-}" ] || skip "no X display"
for t in xdotool xwd xwdtopnm pnmtopng python3; do command -v $t >/dev/null || skip "$t missing"; done
[ -x "$bin/Tessrav4" ] || { echo "FAIL: $bin/Tessrav4 missing"; exit 1; }
art=${TESSRA_ARTIFACT_DIR:-$bin/../artifacts}
mkdir -p "$art"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
home=$work/home
mkdir -p "$home/.config"

. "$here/station.sh"
grab() { # name: the main window as PPM in the work folder and as PNG among the artefacts
    xwd -id "$main" -silent | xwdtopnm 2>/dev/null >"$work/$1.ppm" || die "no picture $1"
    pnmtopng <"$work/$1.ppm" >"$art/menu-commands-$1.png" 2>/dev/null
}
orange() { # name: pixels of the picture near the Highlight tool's orange
    read -r w h < <(python3 -c 'import sys; d=open(sys.argv[1],"rb").read().split(maxsplit=3); print(d[1].decode(), d[2].decode())' "$work/$1.ppm")
    python3 "$here/shotdiff.py" --colour "$work/$1.ppm" 0 0 "$w" "$h" 243 125 33 | cut -d" " -f1
}

start
fail=0
# The window covers the screen (1600 x 1000 less nothing: no window manager, no panels).
eval "$(xdotool getwindowgeometry --shell "$main")"
mainWidth=$WIDTH; mainHeight=$HEIGHT
echo "main window ${WIDTH}x${HEIGHT} at ${X},${Y}"
if [ "$mainWidth" -lt 1500 ] || [ "$mainHeight" -lt 900 ]; then
    echo "FAIL: the main window did not start maximised (${mainWidth}x${mainHeight})"; fail=1
fi

grab off
before=$(orange off)
xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+h
dlg=$(window "^Warning!$" 10) || die "Highlight asked nothing"
shot menu-commands-highlight-question "$dlg"
# Yes is the right one of its two buttons, No and Yes.
eval "$(xdotool getwindowgeometry --shell "$dlg")"
xdotool mousemove --window "$dlg" $((WIDTH - 55)) $((HEIGHT - 28)) click 1
# The answer is taken by the once-a-second sweep of closed dialogs.
sleep 2
grab on
after=$(orange on)
echo "orange pixels: off $before, on $after"
[ "$after" -gt $((before + 300)) ] || { echo "FAIL: the Highlight tool did not turn orange"; fail=1; }

xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+h
sleep 0.5
window "^Warning!$" 1 >/dev/null && { echo "FAIL: switching Highlight off asked again"; fail=1; }
grab off-again
again=$(orange off-again)
echo "orange pixels after the second Ctrl+H: $again"
[ "$again" -lt $((before + 300)) ] || { echo "FAIL: Highlight did not go off at once"; fail=1; }

xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+shift+i
info=$(window "^Show Information$" 10) || { echo "FAIL: Get File Info showed nothing"; fail=1; }
if [ -n "${info:-}" ]; then
    shot menu-commands-file-info "$info"
    xdotool windowfocus --sync "$info" key space # its one button, Ok
    sleep 0.5
    window "^Show Information$" 1 >/dev/null && { echo "FAIL: Ok left the summary open"; fail=1; }
fi

# Alt-u is the shortcut of "Update Network Items", not the mnemonic of "&Utilities": no menu
# opens. Alt-h, a mnemonic only, opens Help: the same pictures show that a menu would be seen.
rootgrab() { xwd -root -silent | xwdtopnm 2>/dev/null >"$work/$1.ppm" || die "no picture $1"; }
rootgrab keys-before
xdotool windowfocus --sync "$main" key --clearmodifiers alt+h sleep 0.8
rootgrab help-menu
pnmtopng <"$work/help-menu.ppm" >"$art/menu-commands-alt-h.png" 2>/dev/null
xdotool key Escape sleep 0.5
xdotool windowfocus --sync "$main" key --clearmodifiers alt+u sleep 0.8
rootgrab alt-u
pnmtopng <"$work/alt-u.ppm" >"$art/menu-commands-alt-u.png" 2>/dev/null
xdotool key Escape sleep 0.3
read -r helpDiff _ <<<"$(python3 "$here/shotdiff.py" "$work/keys-before.ppm" "$work/help-menu.ppm" 0 20 700 500)"
read -r altUDiff _ <<<"$(python3 "$here/shotdiff.py" "$work/keys-before.ppm" "$work/alt-u.ppm" 0 20 700 500)"
echo "pixels changed below the menu bar: Alt-h $helpDiff, Alt-u $altUDiff"
[ "$helpDiff" -gt 500 ] || { echo "FAIL: Alt-h opened no Help menu"; fail=1; }
[ "$altUDiff" -lt 50 ] || { echo "FAIL: Alt-u opened the Utilities menu"; fail=1; }

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 10 s"
wait "$pid"; rc=$?; pid=
[ $rc -eq 0 ] || die "Tessrav4 exited with $rc"
[ $fail -eq 0 ] && echo "PASS"
exit $fail
