#!/usr/bin/env bash
# Quillbook over a hand-kept library (comments, quoted names, CR LF line ends): opened and
# saved at once, the user is told which files lose their comments, and the files as they
# were stay beside the new ones as .bak, byte for byte. Opened and saved again, nothing is
# asked and nothing changes. The starter library beside the programs opens without a message.
# Pictures of the message and of an open menu are kept.
#   quillbook_lossy_save.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: quillbook_lossy_save.sh BINDIR}
skip() { echo "SKIP: $*"; exit 77; }
[ -n "${DISPLAY:-}" ] || skip "no X display"
for t in xdotool xwd xwdtopnm pnmtopng; do command -v $t >/dev/null || skip "$t missing"; done
[ -x "$bin/Quillbook" ] || { echo "FAIL: $bin/Quillbook missing"; exit 1; }
art=${TESSRA_ARTIFACT_DIR:-$bin/../artifacts}
mkdir -p "$art"
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
home=$work/home
lib=$work/lib
mkdir -p "$home/.config" "$lib"
log=$work/quillbook.log
die() { echo "FAIL: $*"; tail -n 20 "$log"; exit 1; }
window() { # title-regex [seconds]
    timeout "${2:-20}" bash -c 'until id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null |
        head -n1) && [ -n "$id" ]; do sleep 0.2; done; echo "$id"' _ "$1"
}
shot() { # name window
    xwd -id "$2" -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"$art/quillbook-$1.png" 2>/dev/null ||
        echo "note: no picture $1"
}
keys() { xdotool windowfocus --sync "$main" key --clearmodifiers --delay 120 "$@"; sleep 0.4; }
open_file() { # path
    keys ctrl+o
    local dlg
    dlg=$(window "^Load Library$" 10) || die "Open showed no dialog"
    xdotool windowfocus --sync "$dlg" key --clearmodifiers ctrl+l
    sleep 0.3
    xdotool type --delay 20 "$1"
    xdotool key Return
    sleep 1.5
}
no_box() { # seconds: no message box came up
    ! window "^(Quillbook|Message|Error)$" "$1" >/dev/null
}

printf '%s\r\n' '// The rig of the Hall: keep these notes' 'fixture = "Par 64"' \
    'parameter = Dimmer, // on the old racks' '#include = "Acme.txt"' >"$lib/fixture.txt"
printf '%s\r\n' 'manufacturer = Acme' '// spots over the stage' 'fixture = "575 Spot", Basic' \
    'parameter = Pan' 'parameter = Pan, fine' 'range = 0, 9, "Open, wide"' >"$lib/Acme.txt"
cp "$lib/fixture.txt" "$work/fixture.orig"
cp "$lib/Acme.txt" "$work/Acme.orig"

env HOME="$home" XDG_CONFIG_HOME="$home/.config" GDK_BACKEND=x11 NO_AT_BRIDGE=1 \
    GSETTINGS_BACKEND=memory "$bin/Quillbook" >"$log" 2>&1 &
pid=$!
main=$(window "^Quillbook ") || die "no main window"
sleep 1

# The menus draw as Tessrav4's do (not black boxes): F10 opens the first one.
keys F10
sleep 0.6
xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null >"$work/menu.ppm"
pnmtopng <"$work/menu.ppm" >"$art/quillbook-menu.png" 2>/dev/null
keys Escape
# The open menu's rows, under the menu bar at the window's top left, are light, not black.
python3 - "$work/menu.ppm" <<'PY' || die "the menu drew as a black box"
import sys
data = open(sys.argv[1], "rb").read()
w, h, top = (int(v) for v in data.split(maxsplit=4)[1:4])
px = data[len(data) - w * h * 3:]
light = sum(1 for y in range(40, 150) for x in range(10, 200)
            if sum(px[(y * w + x) * 3:(y * w + x) * 3 + 3]) > 600)
print(f"menu: {light} of {110 * 190} pixels light")
sys.exit(0 if light > 110 * 190 // 2 else 1)
PY

open_file "$bin/Fixture Library/fixture.txt"
no_box 3 || die "the starter library opened with a message"
shot starter "$main"

open_file "$lib/fixture.txt"
no_box 2 || die "the hand-kept library opened with a message"
keys ctrl+s
box=$(window "^Quillbook$" 10) || die "the lossy save told nothing"
sleep 0.5
shot lossy-save "$box"
# Ok is the right one of its two buttons, Cancel and Ok.
eval "$(xdotool getwindowgeometry --shell "$box")"
xdotool mousemove --window "$box" $((WIDTH - 55)) $((HEIGHT - 28)) click 1
for _ in $(seq 1 25); do [ -f "$lib/fixture.lib" ] && break; sleep 0.2; done
ls "$lib"
cmp -s "$lib/fixture.txt.bak" "$work/fixture.orig" || die "fixture.txt.bak differs from the original"
cmp -s "$lib/Acme.txt.bak" "$work/Acme.orig" || die "Acme.txt.bak differs from the original"
grep -q '//' "$lib/fixture.txt" "$lib/Acme.txt" && die "comments written"
grep -q '^fixture = "575 Spot", Basic' "$lib/Acme.txt" || die "Acme.txt: $(cat -A "$lib/Acme.txt")"
grep -q '^range = 0, 9, "Open, wide"' "$lib/Acme.txt" || die "the quoted range name was not kept"
sums=$(cd "$lib" && md5sum ./* | sort)

# A second open and save: nothing asked, nothing changed.
open_file "$lib/fixture.txt"
keys ctrl+s
no_box 3 || die "the second save asked again"
sleep 1
[ "$(cd "$lib" && md5sum ./* | sort)" = "$sums" ] || die "the second save changed the files"
kill -TERM "$pid"
wait "$pid" 2>/dev/null
pid=
echo "PASS"
