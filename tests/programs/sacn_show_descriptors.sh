#!/usr/bin/env bash
# A show of 16,000 sACN universes under the usual soft limit of 1,024 open files: the program
# raises the limit at start, so its memberships (a socket per 20 groups), the web remote and a
# save all find descriptors. The show loads, the web remote answers within the freeze bound, Ctrl+S
# writes all 16,000 universes and no error is shown.
#   sacn_show_descriptors.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: sacn_show_descriptors.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool python3 curl
universes=16000
show=$home/big.tsl
mkdir -p "$home/.config/VEK lighting"
python3 - "$show" "$universes" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
with open(path, "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<Tessra version="4.0">\n  <Universes>\n')
    for u in range(1, n + 1):
        f.write(f'    <Universe>\n      <Generic ID="{u}" Name="Stage {u}" Universe_Type="0" '
                f'Description="Universe"/>\n      <Plan_view>\n        <Position x="{u % 200 * 20}.00" '
                f'y="{u // 200 * 20}.00"/>\n      </Plan_view>\n    </Universe>\n')
    f.write('  </Universes>\n</Tessra>\n')
PY
printf 'LastShow=%s\n' "$show" >"$home/.config/VEK lighting/Tessrav4.conf"

env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    GDK_BACKEND=x11 NO_AT_BRIDGE=1 bash -c 'ulimit -Sn 1024 && exec "$0"' "$bin/Tessrav4" \
    >"$work/tessra.log" 2>&1 &
pid=$!
main=$(window "^Tessra v4 by VEK lighting") || die "no main window"
soft=$(awk '/^Max open files/ {print $4}' "/proc/$pid/limits")
hard=$(awk '/^Max open files/ {print $5}' "/proc/$pid/limits")
echo "open file limit: soft $soft, hard $hard"
[ "$soft" = "$hard" ] || die "the soft limit was not raised"
loaded=$(window "^Tessra v4 by VEK lighting - big" 60) || die "the show did not load"
# The page itself: the list of 16,000 universes is a long answer of its own.
url=http://127.0.0.1:8080/index.htm
for _ in $(seq 1 100); do curl -sf --max-time 2 -o /dev/null http://127.0.0.1:8080/index.htm && break; sleep 0.2; done
fds=$(ls "/proc/$pid/fd" | wc -l)
echo "descriptors open: $fds"
[ "$fds" -gt 1024 ] || echo "note: the show needed no more than 1024 descriptors"
slowest=0
for _ in $(seq 1 10); do
    ms=$(curl -sf --max-time 5 -o /dev/null -w '%{time_total}' "$url" |
        python3 -c 'import sys; print(int(float(sys.stdin.read()) * 1000))') || die "the web remote does not answer"
    [ "$ms" -gt "$slowest" ] && slowest=$ms
    sleep 0.1
done
echo "slowest web remote answer: $slowest ms"
# The page lists all 16,000 universes; on a machine busy with other tests it takes longer
# than on a quiet one. What this test guards is an answer at all, within the freeze bound.
[ "$slowest" -le "$freeze_ms" ] || die "the web remote took $slowest ms"
shot sacn-show-loaded "$loaded"

cp "$show" "$work/before.tsl"
xdotool windowfocus --sync "$loaded" key --clearmodifiers ctrl+s
for _ in $(seq 1 150); do cmp -s "$show" "$work/before.tsl" || break; sleep 0.1; done
cmp -s "$show" "$work/before.tsl" && die "Ctrl+S did not write the show"
xdotool search --onlyvisible --name "^Error$" >/dev/null 2>&1 && die "the save showed an error"
saved=$(grep -c "<Universe>" "$show")
echo "universes saved: $saved"
[ "$saved" -eq "$universes" ] || die "$saved universes saved, not $universes"
curl -sf --max-time 2 -o /dev/null "$url" || die "the web remote does not answer after the save"

kill -TERM "$pid"
if ask=$(window "^Exit$" 10); then
    xdotool windowfocus --sync "$ask" key Return
fi
for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 20 s of the close"
wait "$pid"; rc=$?; pid=
[ $rc -eq 0 ] || die "Tessrav4 exited with $rc"
echo "PASS"
