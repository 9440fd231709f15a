# Shared by the program tests that drive one Tessrav4 on the display of $DISPLAY. The
# sourcing script sets bin, then calls station_prepare (below) for the rest.
. "$(dirname "${BASH_SOURCE[0]}")/freeze_bound.sh"
# die: a failure keeps the screen as it was (failed-NAME.png among the artefacts).
die() {
    echo "FAIL: $*"
    xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null |
        pnmtopng >"${art:-/tmp}/failed-$(basename "$0" .sh).png" 2>/dev/null
    tail -n 30 "$work/tessra.log"
    exit 1
}
# Each search has its own limit: now and then a connection to the display gets no answer.
window() { # title-regex [seconds]
    timeout "${2:-30}" bash -c 'until id=$(timeout 5 xdotool search --onlyvisible --name "$1" 2>/dev/null |
        head -n1) && [ -n "$id" ]; do sleep 0.2; done; echo "$id"' _ "$1"
}
# menu_up [COUNT]: waits until COUNT (1) popup menus are shown (a right click's menu, its
# submenu); then keys go to the menu.
menu_up() { python3 "$(dirname "${BASH_SOURCE[0]}")/menu_up.py" "${1:-1}" || die "no menu came up"; sleep 0.2; }
# menu_gone: waits until no menu is shown (one closed by a key or a click).
menu_gone() { python3 "$(dirname "${BASH_SOURCE[0]}")/menu_up.py" none || die "a menu stayed open"; }
shot() { # name window
    xwd -id "$2" -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"$art/$1.png" 2>/dev/null ||
        echo "note: no picture $1"
}
# Starts the program with the private home; main is its window once shown, and the first
# ticks (last show offer, default layout) have run. The toolkit's settings stay in memory, as
# in the lab tests: the namespace has no session bus for dconf.
# launch_tessra: Tessrav4 with the private home in the background; pid is its process.
launch_tessra() {
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory "$bin/Tessrav4" \
        >"$work/tessra.log" 2>&1 &
    pid=$!
}
# last_show PATH [LINE...]: the show at PATH as the last one, with further settings lines.
last_show() {
    mkdir -p "$home/.config/VEK lighting"
    local conf="LastShow=$1"
    shift
    printf '%s\n' "$conf" "$@" >"$home/.config/VEK lighting/Tessrav4.conf"
}
start() {
    launch_tessra
    main=$(window "^Tessra v4 by VEK lighting$") || die "no main window"
    sleep 2
}
# start_show NAME [SECONDS]: the test library and tests/data/Shows/NAME.tsl in the private
# home, the show as the last one, then the program; main is its window once the show (offered
# for seven seconds) has loaded. Sets show.
start_show() {
    show=$home/$1.tsl
    mkdir -p "$home/.config/VEK lighting" "$home/library"
    cp -r "$here/../data/FixtureLibrary/." "$home/library/"
    cp "$here/../data/Shows/$1.tsl" "$show"
    last_show "$show" "FixtureLibraryLocation=$home/library/fixture.txt"
    launch_tessra
    main=$(window "^Tessra v4 by VEK lighting - $1" "${2:-30}") || die "the show did not load"
}
# stage_home: the test library, an empty show stage.tsl as the last show and a rig folder in
# the private home, for the import tests.
stage_home() {
    mkdir -p "$home/.config/VEK lighting" "$home/library" "$home/rig"
    cp -r "$here/../data/Fixtures/." "$home/library/"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0">\n  <Universes/>\n</Tessra>\n' \
        >"$home/stage.tsl"
    last_show "$home/stage.tsl" "FixtureLibraryLocation=$home/library/fixture.txt"
}
# start_stage: the program with the private home and its last show stage.tsl (written by the
# caller); main is its window once the show has loaded and its first ticks have run.
start_stage() {
    launch_tessra
    main=$(window "^Tessra v4 by VEK lighting - stage" 30) || die "the show did not load"
    sleep 2
}
# choose TITLE PATH: types the path into the file dialog of that title.
choose() { # title path [seconds]
    local dlg
    dlg=$(window "^$1$" "${3:-10}") || return 1
    xdotool sleep 0.5 windowfocus --sync "$dlg" key --clearmodifiers ctrl+l sleep 0.3 \
        type --delay 10 "$2"
    xdotool sleep 0.3 key Return
    # Keys for the window under it wait until the dialog has gone: while it is up, the window
    # it belongs to takes none (seconds on a busy machine).
    for _ in $(seq 1 100); do
        xdotool search --onlyvisible --name "^$1$" >/dev/null 2>&1 || return 0
        sleep 0.2
    done
}
# open_patch_wizard: File > Import > Import Patch from the main window; sets wiz. F10 opens
# File; Import is its seventh item that can be chosen (eighth once Open Recent is enabled),
# Import Patch the second of its submenu.
open_patch_wizard() {
    local downs
    wiz=
    for downs in 7 8 7 8; do
        xdotool windowfocus --sync "$main" key --clearmodifiers F10 sleep 0.5
        for _ in $(seq 1 "$downs"); do xdotool key Down sleep 0.15; done
        xdotool key Right sleep 0.4 key Down sleep 0.3 key Return
        if wiz=$(window "^Import Patch File$" 5); then return 0; fi
        xdotool key Escape sleep 0.3 key Escape sleep 0.3
    done
    die "Import Patch did not open the wizard"
}
# pick_patch_files CSV ADJ: on the open wizard, the patch file on its first page and the
# adjustment file on its second; both pages have their Select File button at the same place.
: "${SELECT_X:=303}" "${SELECT_Y:=60}"
pick_patch_files() {
    local dlg
    sleep 0.8
    xdotool mousemove --window "$wiz" "$SELECT_X" "$SELECT_Y" sleep 0.2 click 1
    choose "Select Patch File" "$1" || die "no patch file dialog"
    sleep 0.6
    xdotool windowfocus --sync "$wiz" key --clearmodifiers Return
    # The second page shows once the wizard has taken the file in, later on a busy machine;
    # until then the same place is the first page's button: its dialog is closed again.
    for _ in $(seq 1 10); do
        sleep 0.8
        xdotool mousemove --window "$wiz" "$SELECT_X" "$SELECT_Y" sleep 0.2 click 1
        if choose "Select Adjustment File" "$2" 3; then
            sleep 0.6
            return 0
        fi
        if dlg=$(window "^Select Patch File$" 1); then
            xdotool windowfocus --sync "$dlg" key --clearmodifiers Escape
        fi
    done
    die "no adjustment file dialog"
}
# import_patch CSV ADJ: the whole run of the wizard; Return on its last page finishes.
import_patch() {
    open_patch_wizard
    pick_patch_files "$1" "$2"
    xdotool windowfocus --sync "$wiz" key --clearmodifiers Return
}
# close_message PICTURE [SECONDS]: the "Message" box that ends an import, pictured and closed
# with Return; status 1 when none came.
close_message() {
    local box
    box=$(window "^Message$" "${2:-15}") || return 1
    sleep 0.5
    shot "$1" "$box"
    xdotool windowfocus --sync "$box" key --clearmodifiers Return
    for _ in $(seq 1 50); do xdotool search --onlyvisible --name "^Message$" >/dev/null 2>&1 || break; sleep 0.1; done
}
# station_end [SECONDS]: SIGTERM to the program, which must end with status 0 within SECONDS
# (10).
# wizard_stage: the fixture views' library and a show of one universe, stage.tsl, as the last
# show, for the Add Fixture tests.
wizard_stage() {
    mkdir -p "$home/.config/VEK lighting" "$home/library"
    cp "$here/../data/FixtureLibrary/test.txt" "$here/../data/FixtureLibrary/parameter.txt" \
        "$here/../data/FixtureViews/fixture.txt" "$home/library/"
    cat >"$home/stage.tsl" <<'TSL'
<?xml version="1.0" encoding="UTF-8"?>
<Tessra version="4.0"><Universes><Universe><Generic ID="1" Name="Main" Universe_Type="0" Description="Universe"/></Universe></Universes></Tessra>
TSL
    last_show "$home/stage.tsl" "FixtureLibraryLocation=$home/library/fixture.txt"
}
# start_wizard_stage: the program on wizard_stage's home, its last-show offer taken at once;
# main is its window once the show has loaded (more time for the first window on a loaded
# machine than start gives).
start_wizard_stage() {
    launch_tessra
    main=$(window "^Tessra v4 by VEK lighting" 60) || die "no main window"
    local offer
    offer=$(window "^$home/stage.tsl\$" 15) || die "no last-show offer"
    xdotool windowfocus --sync "$offer" sleep 0.2 key Return
    window "^Tessra v4 by VEK lighting - stage$" 20 >/dev/null || die "the show did not load"
}
# open_file_dialog: Ctrl-o in the main window; a show changed since it was loaded or saved is
# asked "Save Changes?" first (caption "Open File", Return is Yes). pick is the file dialog,
# whose title differs from the question's only in case (the search ignores case).
open_file_dialog() {
    local first
    xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+o
    first=$(window "^Open File$" 10) || die "no save question and no file dialog"
    pick=$first
    if [ "$(xdotool getwindowname "$first")" = "Open File" ]; then
        xdotool windowfocus --sync "$first" key Return
        pick=$(timeout 10 bash -c 'until id=$(xdotool search --onlyvisible --name "^Open file$" 2>/dev/null |
            grep -v "^$1$" | head -n1) && [ -n "$id" ]; do sleep 0.2; done; echo "$id"' _ "$first") ||
            die "no file dialog"
    fi
}
# open_add_fixture: Edit > Add Fixture in the main window (F10 opens File, Right moves to Edit,
# the second entry); wiz is the wizard.
open_add_fixture() {
    wiz=
    for _ in 1 2 3; do
        xdotool windowfocus --sync "$main" sleep 0.3 key --clearmodifiers F10 sleep 0.5 \
            key Right sleep 0.4 key Down sleep 0.2 key Down sleep 0.2 key Return
        wiz=$(window "^Add Fixture\$" 5) && break
        xdotool key Escape
    done
    [ -n "$wiz" ] || die "the Edit menu's Add Fixture showed no wizard"
    sleep 0.8
}
station_end() {
    local rc
    kill -TERM "$pid"
    for _ in $(seq 1 $((${1:-10} * 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within ${1:-10} s"
    wait "$pid"; rc=$?; pid=
    [ $rc -eq 0 ] || die "Tessrav4 exited with $rc"
}
# https_server WWW: a local HTTPS server of the folder WWW on 127.0.0.1, its certificate
# signed by a throw-away CA ($pki/ca.pem, pki being $work/pki); sets port, ended at exit.
https_server() {
    local req="openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj"
    pki=$work/pki
    mkdir -p "$pki"
    $req /CN=TestCA -keyout "$pki/ca.key" -out "$pki/ca.pem" >/dev/null 2>&1 &&
        openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout "$pki/server.key" \
            -out "$pki/server.csr" >/dev/null 2>&1 &&
        printf 'subjectAltName=IP:127.0.0.1\n' >"$pki/ext.cnf" &&
        openssl x509 -req -in "$pki/server.csr" -CA "$pki/ca.pem" -CAkey "$pki/ca.key" \
            -CAcreateserial -days 2 -extfile "$pki/ext.cnf" -out "$pki/server.pem" >/dev/null 2>&1 ||
        die "no certificates"
    ip link set lo up 2>/dev/null
    coproc server { exec python3 "$here/../vek-wxlib/Update/https_server.py" "$pki/server.pem" \
        "$pki/server.key" "$1"; }
    serverPid=$server_PID
    read -r -t 10 port <&"${server[0]}" || die "the HTTPS server did not start"
    trap 'kill $serverPid 2>/dev/null; station_cleanup' EXIT
}
# confirm_library_update [PREFIX]: after Utilities > Update Fixture Library, Ok on its
# "Warning!" and Return on the message that follows; with PREFIX both are pictured
# (PREFIX-overwrite-warning, PREFIX-updated).
confirm_library_update() {
    local warn done WIDTH HEIGHT X Y SCREEN WINDOW
    warn=$(window "^Warning!$" 20) || die "Update Fixture Library asked nothing"
    [ -n "${1:-}" ] && shot "$1-overwrite-warning" "$warn"
    # Ok is the right one of its two buttons, Cancel and Ok.
    eval "$(xdotool getwindowgeometry --shell "$warn")"
    xdotool mousemove --window "$warn" $((WIDTH - 55)) $((HEIGHT - 28)) click 1
    done=$(window "^Update Fixture Library$" 20) || die "no message after the update"
    [ -n "${1:-}" ] && shot "$1-updated" "$done"
    xdotool windowfocus --sync "$done" key Return
}
# station_prepare TOOL...: skips (77) without a display or one of the tools, fails without
# the program; sets here, art, work (removed at exit, with the program killed) and home.
station_prepare() {
    local t
    [ -n "${DISPLAY:-}" ] || { echo "SKIP: no X display"; exit 77; }
    for t in "$@"; do command -v "$t" >/dev/null || { echo "SKIP: $t missing"; exit 77; }; done
    [ -x "$bin/Tessrav4" ] || { echo "FAIL: $bin/Tessrav4 missing"; exit 1; }
    here=$(cd "$(dirname "$0")" && pwd)
    art=${TESSRA_ARTIFACT_DIR:-$bin/../artifacts}
    mkdir -p "$art"
    work=$(mktemp -d)
    pid=
    trap station_cleanup EXIT
    home=$work/home
}
station_cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    rm -rf "$work"
}
# utilities_item DOWNS: Utilities (five menus right of File) of the main window, its
# DOWNS-th enabled item.
utilities_item() {
    xdotool windowfocus --sync "$main" key --clearmodifiers F10 sleep 0.5
    for _ in 1 2 3 4 5; do xdotool key Right sleep 0.2; done
    for _ in $(seq 1 "$1"); do xdotool key Down sleep 0.2; done
    xdotool key Return
}
# import_gdtf FILE PICTURE: Utilities > Import GDTF Fixture (its seventh item) of FILE; keeps
# a picture of the "Message" box that follows and closes it.
import_gdtf() {
    local pick msg
    utilities_item 7
    pick=$(window "^Select GDTF file" 10) || die "no file dialog"
    xdotool sleep 0.5 windowfocus --sync "$pick" type --delay 10 "$1"
    xdotool sleep 0.3 key Return
    msg=$(window "^Message$" 20) || die "no message after the import"
    sleep 0.5
    shot "$2" "$msg"
    xdotool windowfocus --sync "$msg" key Return
}
