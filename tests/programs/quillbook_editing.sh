#!/usr/bin/env bash
# Quillbook driven as a user does, by keys and clicks: a library file opened through the
# file dialog, its parameters labelled with their channels, Duplicate, Up, Remove, Add,
# Copy, Paste and Down through the shortcuts and buttons, the add buttons relabelled by the
# selection, Ctrl-s writing the edited manufacturer file, Library Info, a letter typed into
# the reopened library finding a parameter of its closed fixture. A manufacturer labelled
# "../x" names no file: the save writes the file it was read from. A save into a read-only
# folder is an error and changes nothing. The HTML
# export of a hostile library is opened by headless Chromium from file://. The program's
# trace (standard output) names each selection and the button labels; pictures are kept.
#   quillbook_editing.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: quillbook_editing.sh BINDIR}
skip() { echo "SKIP: $*"; exit 77; }
[ -n "${DISPLAY:-}" ] || skip "no X display"
for t in xdotool xwd xwdtopnm pnmtopng unshare mount; do command -v $t >/dev/null || skip "$t missing"; done
[ -x "$bin/Quillbook" ] || { echo "FAIL: $bin/Quillbook missing"; exit 1; }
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
mkdir -p "$home/.config" "$work/lib" "$work/evil/inner" "$work/ro" "$work/web"
log=$work/quillbook.log
fail=0
die() { echo "FAIL: $*"; tail -n 40 "$log"; exit 1; }
window() { # title-regex [seconds]
    timeout "${2:-20}" bash -c 'until id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null |
        head -n1) && [ -n "$id" ]; do sleep 0.2; done; echo "$id"' _ "$1"
}
shot() { # name window
    xwd -id "$2" -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"$art/quillbook-$1.png" 2>/dev/null ||
        echo "note: no picture $1"
}
traced() { # text: waits up to 5 s for the trace line
    local i
    for i in $(seq 1 25); do grep -qxF "$1" "$log" && return 0; sleep 0.2; done
    echo "FAIL: the program did not show \"$1\""; fail=1; return 1
}
# A click on the tree's empty lower part gives it the keys back without changing the selection.
tree_focus() { eval "$(xdotool getwindowgeometry --shell "$main")"; xdotool mousemove --window "$main" 100 $((HEIGHT - 75)) click 1; sleep 0.3; }
keys() { xdotool windowfocus --sync "$main" key --clearmodifiers --delay 120 "$@"; sleep 0.4; }
# The buttons' row under the splitter, left to right: two add buttons, Remove, Up, Down.
button() { # 1..5
    local x
    case $1 in 1) x=80 ;; 2) x=225 ;; 3) x=370 ;; 4) x=475 ;; 5) x=540 ;; esac
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove --window "$main" "$x" $((HEIGHT - 27)) click 1
    sleep 0.5
}
open_file() { # path [discard]: Ctrl-o (and No to saving the edit) and the path typed in
    keys ctrl+o
    local dlg
    if [ "${2:-}" = discard ]; then # "Save Changes?" first: No, the left of its three buttons
        local box
        box=$(window "^Quillbook$" 10) || die "Open did not ask about the unsaved edit"
        eval "$(xdotool getwindowgeometry --shell "$box")"
        xdotool mousemove --window "$box" $((WIDTH - 238)) $((HEIGHT - 31)) click 1
        eval "$(xdotool getwindowgeometry --shell "$main")"
    fi
    dlg=$(window "^Load Library$" 10) || die "Open showed no dialog"
    xdotool windowfocus --sync "$dlg" key --clearmodifiers ctrl+l
    sleep 0.3
    xdotool type --delay 20 "$1"
    xdotool key Return
    for _ in $(seq 1 100); do # the window under it takes no keys while it is up
        xdotool search --onlyvisible --name "^Load Library$" >/dev/null 2>&1 || break
        sleep 0.2
    done
    sleep 1
}
dismiss() { # title: the message box of that title is shown; Return closes it
    local box
    box=$(window "^$1\$" 10) || { echo "FAIL: no \"$1\" box"; fail=1; return 1; }
    shot "$2" "$box"
    xdotool windowfocus --sync "$box" key Return
    sleep 0.5
}

printf '%s\r\n' 'manufacturer = Acme' 'fixture = Spot, Basic' 'parameter = Pan' \
    'parameter = Pan, fine' 'parameter = Tilt, break' 'parameter = Dimmer' >"$work/lib/Acme.txt"
printf '%s\n' 'manufacturer = "../x"' 'fixture = Spot' 'manufacturer = B' 'fixture = Wash' \
    >"$work/evil/inner/two.txt"
printf '%s\n' 'manufacturer = A' 'fixture = Spot' 'manufacturer = B' 'fixture = Wash' >"$work/ro/two.txt"
printf 'manufacturer = "M\xc3\xbcller"\nfixture = "Wash 7"\nfixture = "<img src=x onerror=alert(1)>"\nmanufacturer = Acme\nfixture = Spot, Basic\n' \
    >"$work/web/web.txt"
evil_before=$(ls -R "$work/evil")

# The program runs in a mount namespace of its own, where ro/ is a read-only folder even for
# root.
unshare -m sh -c 'mount --make-rprivate / && mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" &&
    exec env HOME="$2" XDG_CONFIG_HOME="$2/.config" GDK_BACKEND=x11 NO_AT_BRIDGE=1 \
        GSETTINGS_BACKEND=memory "$3"' _ "$work/ro" "$home" "$bin/Quillbook" >"$log" 2>&1 &
pid=$!
main=$(window "^Quillbook 1.47$") || die "no main window"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "main window ${WIDTH}x${HEIGHT}"
shot start "$main"

open_file "$work/lib/Acme.txt"
# The tree: the first item's row under the menu bar; Home selects it, Right opens a level.
xdotool mousemove --window "$main" 40 45 click 1
sleep 0.4
keys Home Right Down Right Down Right Down
traced "Selected: Pan (ch 1)"
traced "Buttons: Add Parameter | Add Range"
keys Down Down
traced "Selected: Pan fine (ch 2)"
traced "Selected: Tilt (ch break) (ch 3)"
shot labels "$main"

keys ctrl+d               # Duplicate Tilt: the copy follows it, a channel 1 after the break
traced "Selected: Tilt (ch break) (ch 1)"
button 4                  # Up: the copy before the original
traced "Selected: Tilt (ch break) (ch 3)"
button 3                  # Remove the copy again
tree_focus
keys End Up               # Dimmer, above the macro group
traced "Selected: Dimmer (ch 1)"
button 1                  # Add Parameter after Dimmer
traced "Selected: New parameter (ch 2)"
tree_focus
keys ctrl+c Up ctrl+v     # Copy it, select Dimmer, Paste after Dimmer
button 5                  # Down: the pasted copy below the new parameter
keys ctrl+s
shot edited "$main"
want='manufacturer = Acme|fixture = Spot, Basic|parameter = Pan|parameter = Pan, fine|parameter = Tilt, break|parameter = Dimmer|parameter = New parameter|parameter = New parameter|'
# On a loaded machine the last keys may still be on their way: the file gets up to 10 s.
for _ in $(seq 1 50); do
    got=$(tr -d '\r' <"$work/lib/Acme.txt" | grep -E '^(parameter|manufacturer|fixture) =' | tr '\n' '|')
    [ "$got" = "$want" ] && break
    sleep 0.2
done
[ "$got" = "$want" ] || { echo "FAIL: Acme.txt after the edits: $got"; fail=1; }
[ -z "$(ls "$work/lib" | grep -v '^Acme.txt$')" ] || { echo "FAIL: the save left other files: $(ls "$work/lib")"; fail=1; }

keys ctrl+i
dismiss "Library Information" library-info
traced "This library contains 1 different manufacturers and 1 different fixtures."

# Read afresh, the fixture is closed with its expander shown; a typed letter still finds the
# parameter inside it.
open_file "$work/lib/Acme.txt"
xdotool mousemove --window "$main" 40 45 click 1
sleep 0.4
shot reopened "$main"
seen=$(grep -cxF "Selected: Dimmer (ch 1)" "$log")
keys Home d
for _ in $(seq 1 25); do [ "$(grep -cxF "Selected: Dimmer (ch 1)" "$log")" -gt "$seen" ] && break; sleep 0.2; done
[ "$(grep -cxF "Selected: Dimmer (ch 1)" "$log")" -gt "$seen" ] ||
    { echo "FAIL: typing d in the reopened library did not select Dimmer"; fail=1; }
shot typed-d "$main"

# A manufacturer labelled "../x", duplicated: the save writes the file it was read from and
# nothing else; the label names no file.
open_file "$work/evil/inner/two.txt"
xdotool mousemove --window "$main" 40 45 click 1
sleep 0.4
keys Home ctrl+d ctrl+s
for _ in $(seq 1 25); do [ "$(grep -c '"../x"' "$work/evil/inner/two.txt")" = 2 ] && break; sleep 0.2; done
[ "$(grep -c '"../x"' "$work/evil/inner/two.txt")" = 2 ] || { echo "FAIL: two.txt: $(cat "$work/evil/inner/two.txt")"; fail=1; }
[ "$(ls -R "$work/evil")" = "$evil_before" ] || { echo "FAIL: the save wrote: $(ls -R "$work/evil")"; fail=1; }
[ ! -e "$work/evil/x.txt" ] || { echo "FAIL: ../x.txt was written"; fail=1; }

# A read-only folder: the save of an edit says so and the folder keeps what it held.
open_file "$work/ro/two.txt"
xdotool mousemove --window "$main" 40 45 click 1
sleep 0.4
keys Home ctrl+d ctrl+s
dismiss "Error" read-only-folder
[ "$(ls "$work/ro")" = "two.txt" ] || { echo "FAIL: the read-only folder changed: $(ls "$work/ro")"; fail=1; }

# The contents page of a hostile library, exported through the Edit menu (F10, Right, and
# up from its end: Exclude all, Include/Exclude, Export to HTML).
open_file "$work/web/web.txt" discard # the read-only folder kept the edit from its file
keys F10 Right Up Up Up Return
dlg=$(window "^Save HTML file$" 10) || { echo "FAIL: Export to HTML showed no dialog"; fail=1; }
if [ -n "${dlg:-}" ]; then
    xdotool windowfocus --sync "$dlg" key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$work/web/contents"
    sleep 0.5
    xdotool key Return
    sleep 1
    # A completion offered for the typed path takes the first Return.
    window "^Save HTML file$" 1 >/dev/null && { xdotool key Return; sleep 1; }
    shot html-exported "$main"
fi
[ -f "$work/web/contents.html" ] || { echo "FAIL: no contents.html"; fail=1; }

kill -TERM "$pid"
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { echo "FAIL: Quillbook did not quit on SIGTERM"; fail=1; }
pid=

if [ -f "$work/web/contents.html" ]; then
    if [ -x /usr/bin/chromium ] && command -v chromedriver >/dev/null && /usr/bin/python3 -c "import selenium" 2>/dev/null; then
        out=$(timeout 60 "$here/quillbook_contents_page.py" "file://$work/web/contents.html" \
            /usr/bin/chromium "$work/profile" 2>&1)
        echo "$out"
        [ "$(echo "$out" | tail -n1)" = "ok" ] || { echo "FAIL: Chromium on the contents page"; fail=1; }
        cp "$work/web/contents.html" "$art/quillbook-contents.html"
    else
        echo "note: no Chromium with chromedriver and python3-selenium; the page is not opened"
    fi
fi
[ $fail = 0 ] && echo "PASS" || tail -n 30 "$log"
exit $fail
