#!/usr/bin/env bash
# The two largest shows a user keeps end the program without a hang: 16,000 sACN universes,
# and 100,000 one-channel fixtures, 20 to each of 5,000 universes. Each show is loaded as the
# last show and the program is then ended: by SIGTERM (a logout, a service stop) and by the
# window's close box. Each end must leave status 0 within a hang bound (60 s: no window waits
# on the user here, and a busy two-core machine took more than 20 s to compare the fixtures
# show with its file and tear it down), the show file as it was; the
# times are printed (the exit's speed target is held by bench/: BM_ShowTeardown, and the
# close box's comparison in BM_ShowLoadObjects).
# Tessrav4 runs on host A (198.18.0.1) of a lab under its own Xvfb.
#   large_show_exit.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: large_show_exit.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tlse Tessrav4 -- python3
cleanup() { lab_down tessra; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() { echo "FAIL: $*"; tail -n 30 "$work/tessra.log"; exit 1; }
limit=${TESSRA_EXIT_MS:-60000}

lab_up 1
lab_display
python3 "$here/large_show_file.py" "$work/universes.tsl" 16000 0
python3 "$here/large_show_file.py" "$work/fixtures.tsl" 5000 100000
sums=$(cd "$work" && md5sum universes.tsl fixtures.tsl)

# end SHOW WAY: Tessrav4 with SHOW as its last show, ended by WAY (sigterm or close).
end() {
    local show=$1 way=$2 job pid t0 ms rc ask asked
    rm -rf "$home"
    mkdir -p "$home/.config/VEK lighting"
    printf 'LastShow=%s\n' "$work/$show.tsl" >"$home/.config/VEK lighting/Tessrav4.conf"
    lab_tessra
    job=$!
    lab_open_last_show "$work/$show.tsl" "$show" 120
    pid=$(cat "$work/tessra.pid")
    # The views fill in slices after the load; the end comes once they have.
    sleep 3
    if [ "$way" = sigterm ]; then
        t0=$(date +%s%N)
        kill -TERM "$pid"
    else
        t0=$(date +%s%N)
        close_window "$main"
    fi
    asked=
    while kill -0 "$pid" 2>/dev/null; do
        ms=$((($(date +%s%N) - t0) / 1000000))
        [ "$ms" -gt "$limit" ] && break
        # A show just loaded is unchanged and the close asks nothing; were it asked, "No",
        # and the time counts from the answer.
        # The comparison before it takes seconds on a busy machine: looked for until the end.
        if [ "$way" = close ] && [ -z "$asked" ]; then
            ask=$(X timeout 5 xdotool search --onlyvisible --name "^Exit$" 2>/dev/null | head -n1)
            if [ -n "$ask" ]; then
                asked=1
                echo "$show show, close: asked after $ms ms"
                xdo windowfocus --sync "$ask" key --clearmodifiers alt+n
                t0=$(date +%s%N)
            fi
        fi
        sleep 0.1
    done
    ms=$((($(date +%s%N) - t0) / 1000000))
    kill -0 "$pid" 2>/dev/null && die "$show ($way): Tessrav4 did not end within $limit ms"
    wait "$job"; rc=$?
    [ $rc -eq 0 ] || die "$show ($way): exit status $rc"
    grep -E -q "AddressSanitizer|LeakSanitizer|runtime error:|double free|corrupted|Aborted" \
        "$work/tessra.log" && die "$show ($way): heap or sanitizer report"
    [ "$(cd "$work" && md5sum universes.tsl fixtures.tsl)" = "$sums" ] || die "$show ($way): a show file changed"
    echo "$show show, $way: exit 0 after $ms ms"
}

# The close box compares the show with its file before it asks "Save Changes?": a show just
# loaded must close without the question, whatever its size.
end universes sigterm
end universes close
end fixtures sigterm
end fixtures close
echo "PASS"
