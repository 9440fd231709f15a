#!/usr/bin/env bash
# Quillbook over a hand-kept library (comments, quoted names, CR LF line ends): opened and
# saved at once, the user is told which files lose their comments, and the files as they
# were stay beside the new ones as .bak, byte for byte. Opened and saved again, nothing is
# asked and nothing changes. The starter library beside the programs opens without a message.
# The hand-kept library of tests/data/QuillbookHandKept (Windows-1252, CR LF, accented names,
# a manufacturer in the main file and one in a file of its own), saved without a change after
# the box's Ok: every file is byte for byte as it was but the lines the box names; saved with
# a type added to its accented manufacturer, only that manufacturer's file changes, still
# Windows-1252. A 200 MB library is refused at once, and SIGTERM ends the program with the
# message open. Pictures of the messages and of an open menu are kept.
#   quillbook_lossy_save.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: quillbook_lossy_save.sh BINDIR}
here=$(cd "$(dirname "$0")" && pwd)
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
    for _ in $(seq 1 100); do # the window under it takes no keys while it is up
        xdotool search --onlyvisible --name "^Load Library$" >/dev/null 2>&1 || break
        sleep 0.2
    done
    sleep 1.5
}
save_told() { # what picture backup: Ctrl-s, its box (kept as a picture) told of the loss, Ok
    keys ctrl+s
    local box
    box=$(window "^Quillbook$" 10) || die "the save of $1 told nothing"
    sleep 0.5
    shot "$2" "$box"
    # Ok is the right one of its two buttons, Cancel and Ok.
    eval "$(xdotool getwindowgeometry --shell "$box")"
    xdotool mousemove --window "$box" $((WIDTH - 55)) $((HEIGHT - 28)) click 1
    for _ in $(seq 1 25); do [ -f "$3" ] && break; sleep 0.2; done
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
save_told "the hand-kept library" lossy-save "$lib/Acme.txt.bak"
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

# The hand-kept Windows-1252 library.
hk=$work/handkept
cp -r "$here/../data/QuillbookHandKept" "$hk"
cp -r "$hk" "$work/handkept.orig"
open_file "$hk/fixture.txt"
no_box 2 || die "the Windows-1252 library opened with a message"
shot handkept-open "$main"
save_told "the Windows-1252 library" handkept-save "$hk/fixture.txt.bak"
# Byte for byte but the two lines the box named: the comment line, and the comment after
# the items of one line (cut there).
python3 - "$work/handkept.orig" "$hk" <<'PY' || die "the unchanged save changed more than it said"
import os, sys
orig, now = sys.argv[1:3]
names = sorted(os.listdir(now))
print("files:", names)
read = lambda *p: open(os.path.join(*p), "rb").read()
lines = read(orig, "fixture.txt").split(b"\r\n")
want = b"\r\n".join([l.replace(b", // the old racks", b",") for l in lines[1:]])
ok = names == ["Borealis.txt", "fixture.txt", "fixture.txt.bak"]
ok = ok and read(now, "fixture.txt") == want and read(now, "fixture.txt.bak") == read(orig, "fixture.txt")
ok = ok and read(now, "Borealis.txt") == read(orig, "Borealis.txt")
ok = ok and b"Lumi\xe8re Sc\xe8ne" in read(now, "fixture.txt")
sys.exit(0 if ok else 1)
PY
cp "$hk/fixture.txt" "$work/handkept-saved.txt"
# A type added to "Lumière Scène" (Home, then Down past the closed Generic; the second add
# button, "Add Fixture"), saved.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --window "$main" 40 45 click 1
sleep 0.4
keys Home Down
xdotool mousemove --window "$main" 225 $((HEIGHT - 27)) click 1
sleep 0.6
keys ctrl+s
no_box 2 || die "adding a type asked something"
for _ in $(seq 1 25); do grep -q "New fixture" "$hk/fixture.txt" && break; sleep 0.2; done
shot handkept-added "$main"
python3 - "$work/handkept.orig" "$work/handkept-saved.txt" "$hk" <<'PY' || die "adding a type changed more than its manufacturer's file"
import os, sys
orig, saved, now = sys.argv[1:4]
read = lambda *p: open(os.path.join(*p), "rb").read()
text = read(now, "fixture.txt")
print("fixture.txt now:", text)
ok = sorted(os.listdir(now)) == ["Borealis.txt", "fixture.txt", "fixture.txt.bak"]
ok = ok and read(now, "Borealis.txt") == read(orig, "Borealis.txt")
# The new type right after the manufacturer's line and its blank line, the rest as saved
# before; still Windows-1252 ("\xe8", no UTF-8) and CR LF only.
head = b"manufacturer = Lumi\xe8re Sc\xe8ne\r\n\r\n"
added = b"\r\n\r\nfixture = New fixture\r\ncolor = 150,150,150\r\n\r\n\r\n"
old = open(saved, "rb").read()
ok = ok and text == old.replace(head, head + added) and b"\xc3" not in text
ok = ok and text.count(b"\n") == text.count(b"\r\n")
sys.exit(0 if ok else 1)
PY

# A 200 MB library (sparse: nothing of it is read) is refused at once with a message, and
# SIGTERM with the message still open ends the program.
mkdir -p "$work/huge"
printf 'manufacturer = Huge\r\n' >"$work/huge/fixture.txt"
truncate -s 200M "$work/huge/fixture.txt"
t0=$(date +%s)
open_file "$work/huge/fixture.txt"
box=$(window "^Message$" 10) || die "the 200 MB library gave no message"
echo "the 200 MB library refused after $(($(date +%s) - t0)) s"
shot too-big "$box"
kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && die "Quillbook did not end within 10 s of SIGTERM"
wait "$pid" 2>/dev/null
pid=
echo "PASS"
