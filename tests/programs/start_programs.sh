#!/usr/bin/env bash
# Each program starts on the test display, maps its main window within 10 s, and quits
# with status 0 when asked to close (SIGTERM closes the top window through the event loop).
set -u
bin=${1:?usage: start_programs.sh BINDIR}
[ -n "${DISPLAY:-}" ] || { echo "SKIP: no X display"; exit 0; }
command -v xwininfo >/dev/null || { echo "xwininfo missing (x11-utils)"; exit 1; }
art=${TESSRA_ARTIFACT_DIR:-$bin/../artifacts}
mkdir -p "$art"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
fail=0
check() { # program window-title
    local prog=$1 title=$2 pid t0 rc
    t0=$(date +%s%N)
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
        GDK_BACKEND=x11 "$bin/$prog" >"$home/$prog.log" 2>&1 &
    pid=$!
    local mapped=0
    for _ in $(seq 1 100); do
        # GTK also makes an unmapped leader window of the same name: check each one.
        for id in $(xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" | awk '{print $1}'); do
            if xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"; then
                mapped=1
            fi
        done
        [ $mapped = 1 ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ $mapped = 1 ]; then
        echo "$prog: window \"$title\" mapped after $(( ($(date +%s%N) - t0) / 1000000 )) ms"
        [ -x "$bin/tessra-screenshot" ] && "$bin/tessra-screenshot" "$art/$prog-start.png" || true
    else
        echo "FAIL: $prog did not map \"$title\" within 10 s"; cat "$home/$prog.log"; fail=1
    fi
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: $prog did not quit within 10 s of SIGTERM"; kill -9 "$pid"; fail=1
    fi
    wait "$pid"; rc=$?
    if [ $rc -ne 0 ]; then echo "FAIL: $prog exited with $rc"; cat "$home/$prog.log"; fail=1; fi
}
check Tessrav4 "Tessra v4 by VEK lighting"
check Flashwick "Network Firmware Update *INTERN* 1.5"
check Quillbook "Quillbook 1.47"
exit $fail
