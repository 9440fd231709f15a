# Shared by the program tests that run Flashwick on host 1 of a lab (sourced after
# lab_host.sh, with bin, work, home, pre and d set). Flashwick writes every status line to
# standard output as "Status: …", which lands in $work/fw.log.

# flashwick_start: Flashwick on host 1 under the lab's display, its pid in
# $work/flashwick.pid; sets main to its window.
flashwick_start() {
    mkdir -p "$home/.config"
    (cd "$home" && exec ip netns exec "${pre}1" env -i PATH="$PATH" ${san_env[@]+"${san_env[@]}"} \
        HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local" DISPLAY=":$d" \
        GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory LC_ALL=C.UTF-8 \
        sh -c 'echo $$ >"$1"; exec "$2"' flashwick "$work/flashwick.pid" "$bin/Flashwick") \
        >"$work/fw.log" 2>&1 &
    main=$(window "^Network Firmware Update \*INTERN\* 1\.5$") || die "no main window"
}

# updater_sim HOST NAME ADDRESS SERIAL [OPTION...]: tessra-nodesim --model updater of
# platform 7 (unless the options say otherwise) on host HOST (B, C or D); its pid, state,
# image and output in $work/sim<host>.pid, <host>.state, <host>.image and <host>.log.
updater_sim() {
    local host=$1 name=$2 address=$3 serial=$4 h
    shift 4
    h=${host,,}
    "on$host" sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/sim$h.pid" "$bin/tessra-nodesim" \
        --model updater --name "$name" --address "$address" --platform 7 --serial "$serial" \
        --state "$work/$h.state" --image "$work/$h.image" "$@" >"$work/$h.log" 2>&1 &
}
sim_value() { sed -n "s/^$2=//p" "$work/$1.state" 2>/dev/null; }

status_seen() { grep -q "^Status: $1\$" "$work/fw.log"; }
until_status() { # TEXT SECONDS
    for _ in $(seq 1 $(($2 * 5))); do status_seen "$1" && return 0; sleep 0.2; done
    return 1
}
# The newest status line other than the device count.
last_status() { grep '^Status: ' "$work/fw.log" | grep -v '^Status: Devices Found:' | tail -n1; }
until_last_status() { # TEXT SECONDS
    for _ in $(seq 1 $(($2 * 5))); do [ "$(last_status)" = "Status: $1" ] && return 0; sleep 0.2; done
    return 1
}

# Rows are sorted by name (plain texts from Z to A); row_y N is the N-th row's height in the
# window.
row_y() { echo $((${FW_ROW1_Y:-131} + ($1 - 1) * ${FW_ROW_H:-23})); }
click_row() { xdo mousemove --window "$main" 200 "$(row_y "$1")" click 1; sleep 0.3; }
