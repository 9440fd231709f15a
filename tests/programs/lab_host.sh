# Shared by the program tests that run Tessrav4 and its peers on the hosts of a lab
# (scripts/lab, hosts ${pre}1, ${pre}2, ...). The sourcing script sets pre and work (its
# scratch folder) and defines die.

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

# lab_display: an Xvfb of the suite's screen size on host 1, its pid in $work/xvfb.pid;
# sets d, its display number. X runs a command on host 1 on that display.
lab_display() {
    ip netns exec "${pre}1" sh -c 'echo $$ >"$1"; exec Xvfb -displayfd 3 -screen 0 1600x1000x24 \
        -dpi 96 -nolisten tcp 3>"$2"' xvfb "$work/xvfb.pid" "$work/display" >"$work/xvfb.log" 2>&1 &
    for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    d=$(head -n1 "$work/display")
    [ -n "$d" ] || die "Xvfb did not start"
}
X() { ip netns exec "${pre}1" env DISPLAY=":$d" "$@"; }
