# Shared by the program tests that drive one Tessrav4 on the display of $DISPLAY. The
# sourcing script sets bin, then calls station_prepare (below) for the rest.
die() { echo "FAIL: $*"; tail -n 30 "$work/tessra.log"; exit 1; }
# Each search has its own limit: now and then a connection to the display gets no answer.
window() { # title-regex [seconds]
    timeout "${2:-30}" bash -c 'until id=$(timeout 5 xdotool search --onlyvisible --name "$1" 2>/dev/null |
        head -n1) && [ -n "$id" ]; do sleep 0.2; done; echo "$id"' _ "$1"
}
shot() { # name window
    xwd -id "$2" -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"$art/$1.png" 2>/dev/null ||
        echo "note: no picture $1"
}
# Starts the program with the private home; main is its window once shown, and the first
# ticks (last show offer, default layout) have run. The toolkit's settings stay in memory, as
# in the lab tests: the namespace has no session bus for dconf.
start() {
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory "$bin/Tessrav4" \
        >"$work/tessra.log" 2>&1 &
    pid=$!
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
    printf 'LastShow=%s\nFixtureLibraryLocation=%s\n' "$show" "$home/library/fixture.txt" \
        >"$home/.config/VEK lighting/Tessrav4.conf"
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory "$bin/Tessrav4" \
        >"$work/tessra.log" 2>&1 &
    pid=$!
    main=$(window "^Tessra v4 by VEK lighting - $1" "${2:-30}") || die "the show did not load"
}
# stage_home: the test library, an empty show stage.tsl as the last show and a rig folder in
# the private home, for the import tests.
stage_home() {
    mkdir -p "$home/.config/VEK lighting" "$home/library" "$home/rig"
    cp -r "$here/../data/Fixtures/." "$home/library/"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0">\n  <Universes/>\n</Tessra>\n' \
        >"$home/stage.tsl"
    printf 'LastShow=%s\nFixtureLibraryLocation=%s\n' "$home/stage.tsl" "$home/library/fixture.txt" \
        >"$home/.config/VEK lighting/Tessrav4.conf"
}
# start_stage: the program with the private home and its last show stage.tsl (written by the
# caller); main is its window once the show has loaded and its first ticks have run.
start_stage() {
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory "$bin/Tessrav4" \
        >"$work/tessra.log" 2>&1 &
    pid=$!
    main=$(window "^Tessra v4 by VEK lighting - stage" 30) || die "the show did not load"
    sleep 2
}
# choose TITLE PATH: types the path into the file dialog of that title.
choose() {
    local dlg
    dlg=$(window "^$1$" 10) || return 1
    xdotool sleep 0.5 windowfocus --sync "$dlg" key --clearmodifiers ctrl+l sleep 0.3 \
        type --delay 10 "$2"
    xdotool sleep 0.3 key Return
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
