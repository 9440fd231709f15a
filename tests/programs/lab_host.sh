# Shared by the program tests that run Tessrav4 and its peers on the hosts of a lab
# (scripts/lab, hosts ${pre}1, ${pre}2, ...). The sourcing script sets pre and work (its
# scratch folder) and defines die.
. "$(dirname "${BASH_SOURCE[0]}")/freeze_bound.sh"

# stop PIDFILE: SIGTERM to the process named in the file, SIGKILL after 10 s (then a FAIL
# line and status 1). Nothing to do for a missing file or an ended process.
stop() {
    local pid
    pid=$(cat "$1" 2>/dev/null) || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
    echo "FAIL: pid $pid did not end within 10 s of SIGTERM"
    kill -KILL "$pid" 2>/dev/null
    return 1
}

# tshark_listening LOG: waits until the tshark writing LOG captures (what it is sent before is
# lost); it loads its dissectors slowly on a busy machine, so no fixed wait will do.
tshark_listening() {
    for _ in $(seq 1 600); do grep -q "Capturing on" "$1" 2>/dev/null && return 0; sleep 0.1; done
    die "tshark did not start capturing: $(tail -n 3 "$1" 2>/dev/null)"
}

# olad_serving ON N PIDFILE: waits until the olad run by ON (a host's command runner) lists N
# devices, its plugins started; ola_dev_info answering is not enough, and on a busy machine
# its start takes far longer than quiet, so the bound (90 s) only catches a hang or an end.
olad_serving() {
    local start=$SECONDS pid
    until [ "$($1 ola_dev_info 2>/dev/null | grep -c '^Device')" -ge "$2" ]; do
        pid=$(cat "$3" 2>/dev/null) # written by olad's own start, maybe not yet
        [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null || die "olad ended: $(tail -n 3 "$work/olad.log")"
        [ $((SECONDS - start)) -lt 90 ] || die "olad did not list its devices within 90 s"
        sleep 0.1
    done
}

# olad_patched ON N UNIVERSE: whether olad lists N ports patched to UNIVERSE (ola_patch exits
# with 0 for a device or port that is not there, so its status tells nothing).
olad_patched() { [ "$($1 ola_dev_info 2>/dev/null | grep -cw "patched to universe $3")" -ge "$2" ]; }

# lab_display: an Xvfb of the suite's screen size on host 1, its pid in $work/xvfb.pid;
# sets d, its display number. X runs a command on host 1 on that display.
lab_display() {
    ip netns exec "${pre}1" sh -c 'echo $$ >"$1"; exec Xvfb -displayfd 3 -screen 0 1600x1000x24 \
        -dpi 96 -noreset -nolisten tcp 3>"$2"' xvfb "$work/xvfb.pid" "$work/display" >"$work/xvfb.log" 2>&1 &
    for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    d=$(head -n1 "$work/display")
    [ -n "$d" ] || die "Xvfb did not start"
}
X() { ip netns exec "${pre}1" env DISPLAY=":$d" "$@"; }

skip() { echo "SKIP: $*"; exit 77; }

# lab_init PREFIX [PROGRAM...] [-- TOOL...]: the start every lab test shares. Skips (77)
# without root or a tool (ip and the X tools always, the named ones too); FAIL when a program
# is missing from bin. Sets bin (absolute), src, here (the tests' folder), pre (PREFIX and
# this shell's pid), work (a scratch folder the lab's users can read), art (the pictures'
# folder) and home ($work/home, not made yet).
lab_init() {
    local prefix=$1 p t programs=() tools=(ip xdotool Xvfb xwd xwdtopnm pnmtopng)
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do programs+=("$1"); shift; done
    [ $# -gt 0 ] && shift && tools+=("$@")
    [ "$(id -u)" -eq 0 ] || skip "needs root for the namespaces"
    for t in "${tools[@]}"; do command -v "$t" >/dev/null || skip "$t missing"; done
    for p in "${programs[@]}"; do [ -x "$bin/$p" ] || { echo "FAIL: $bin/$p missing"; exit 1; }; done
    bin=$(cd "$bin" && pwd)
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    src=$(cd "$here/../.." && pwd)
    pre=$prefix$$
    work=$(mktemp -d)
    chmod 755 "$work"
    art=${TESSRA_ARTIFACT_DIR:-$bin/../artifacts}
    mkdir -p "$art"
    home=$work/home
}

# lab_down NAME...: the cleanup of a lab test: ends the processes of $work/NAME.pid in that
# order and then Xvfb, takes the lab down and removes the scratch folder (kept with
# TESSRA_KEEP_WORK set).
lab_down() {
    local p
    for p in "$@" xvfb; do stop "$work/$p.pid" >/dev/null; done
    wait 2>/dev/null
    TESSRA_LAB=$pre "$src/scripts/lab" down >/dev/null 2>&1
    [ -n "${TESSRA_KEEP_WORK:-}" ] || rm -rf "$work"
}

# lab_tessra [NAME=VALUE...]: Tessrav4 on host 1 and display d, with a clean environment (the
# sanitizer settings when sanitizer_env.sh was read, and the given variables) and $home as
# its home; its pid in $work/tessra.pid, its output in $work/tessra.log.
lab_tessra() {
    mkdir -p "$home/.config/VEK lighting" "$home/.local"
    (cd "$home" && exec ip netns exec "${pre}1" env -i PATH="$PATH" ${san_env[@]+"${san_env[@]}"} \
        HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local" DISPLAY=":$d" \
        GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory "$@" \
        sh -c 'echo $$ >"$1"; exec "$2"' tessra "$work/tessra.pid" "$bin/Tessrav4") \
        >"$work/tessra.log" 2>&1 &
}

# window REGEX [SECONDS]: the first visible window on display d whose title matches, within
# SECONDS (30); status 1 when none came.
# Each search has its own limit: now and then a connection to the display gets no answer,
# and the next one does.
window() {
    X timeout "${2:-30}" bash -c 'until id=$(timeout 5 xdotool search --onlyvisible --name "$1" 2>/dev/null |
        head -n1) && [ -n "$id" ]; do sleep 0.2; done; echo "$id"' _ "$1"
}
xdo() { X xdotool "$@"; }
# menu_up [COUNT]: waits until COUNT (1) popup menus are shown on display d (a right click's
# menu, its submenu): a menu maps only once the program has answered the click, so keys sent
# after a fixed pause can reach the window under it on a busy machine.
menu_up() {
    X python3 "$here/menu_up.py" "${1:-1}" && { sleep 0.2; return 0; }
    X xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"$art/no-menu.png" 2>/dev/null
    die "no menu came up (the screen: no-menu.png)"
}
# menu_gone: waits until no menu is shown (one closed by a key or a click).
menu_gone() { X python3 "$here/menu_up.py" none || die "a menu stayed open"; }
# close_window WINDOW: what a window manager's close box does.
close_window() { X python3 "$here/close_window.py" "$1"; }

# tree_item CX CY IX IY: in the main window ($main), the resource tree's category at CX CY
# clicked and opened (Right), then its item at IX IY clicked: the grid shows its cells.
tree_item() {
    xdo mousemove --window "$main" "$1" "$2" sleep 0.3 click 1 sleep 0.5 key Right sleep 0.5
    xdo mousemove --window "$main" "$3" "$4" sleep 0.3 click 1 sleep 1
}
# grid_cell X Y TEXT: the grid's value cell at X Y of the main window edited, TEXT typed and
# entered.
grid_cell() {
    xdo mousemove --window "$main" "$1" "$2" sleep 0.3 click 1 sleep 0.8 key ctrl+a sleep 0.2 \
        type --delay 30 "$3"
    xdo key Return
}

# picture WINDOW FILE: the window as a PNG among the artefacts.
picture() {
    X xwd -id "$1" -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"$art/$2" 2>/dev/null ||
        echo "note: no picture $2"
}

# lab_open_last_show SHOW TITLE [SECONDS]: waits for the main window, answers the last-show
# offer for SHOW with Yes and waits until the title names the show ("... - TITLE"); sets main.
lab_open_last_show() {
    local offer
    main=$(window "^Tessra v4 by VEK lighting") || die "no main window"
    offer=$(window "^$1\$" 15) || die "no last-show offer"
    xdo windowfocus --sync "$offer" sleep 0.2 key Return
    main=$(window "^Tessra v4 by VEK lighting - $2\$" "${3:-20}") || {
        X xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null |
            pnmtopng >"$art/$(basename "$0" .sh)-no-show.png" 2>/dev/null
        die "the show $2 did not load"
    }
}

# lab_up N: the lab of N hosts (${pre}1 at 198.18.0.1 ...); onA, onB, onC and onD run a
# command on hosts 1, 2, 3 and 4.
lab_up() { TESSRA_LAB=$pre "$src/scripts/lab" up "$1" >/dev/null || die "lab"; }
onA() { ip netns exec "${pre}1" "$@"; }
onB() { ip netns exec "${pre}2" "$@"; }
onC() { ip netns exec "${pre}3" "$@"; }
onD() { ip netns exec "${pre}4" "$@"; }

# lab_device MODEL ID NAME [OPTION...]: a simulated device of the maker (tessra-nodesim) on
# host 2 at 198.18.0.2; its pid in $work/sim.pid, its state in $work/state.txt, its output
# appended to $work/sim.log. state KEY reads a value of the state file; until_state KEY
# VALUE SECONDS waits for one.
lab_device() {
    onB sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/sim.pid" "$bin/tessra-nodesim" \
        --model "$1" --id "$2" --name "$3" --address 198.18.0.2 --state "$work/state.txt" \
        "${@:4}" >>"$work/sim.log" 2>&1 &
}
state() { sed -n "s/^$1=//p" "$work/state.txt" 2>/dev/null; }
until_state() {
    for _ in $(seq 1 $(($3 * 5))); do [ "$(state "$1")" = "$2" ] && return 0; sleep 0.2; done
    return 1
}
