#!/usr/bin/env bash
# The two reports on a loaded show, driven as a user does. Check Patch, chosen in the
# Utilities menu with the keyboard, lists the show's three faults in "Patch Errors" (pictures
# kept). Export to csv File (Ctrl-e) writes, after "Select Items" and the save dialog, the
# file of tests/data/Shows/patch-report.csv byte for byte, and Python's csv reader gets the
# names "a,b" and "=1+1" back as single, defused fields. Cancel in "Select Items" writes nothing.
#   patch_report.sh BINDIR   (in a private network namespace, on the display of $DISPLAY)
set -u
bin=${1:?usage: patch_report.sh BINDIR}
. "$(dirname "$0")/station.sh"
station_prepare xdotool xwd xwdtopnm pnmtopng python3
fail=0
start_show patch-report
sleep 2

# F10 opens File; five menus to the right is Utilities, its second item Check Patch.
xdotool windowfocus --sync "$main" key --clearmodifiers F10 sleep 0.5
for _ in 1 2 3 4 5; do xdotool key Right sleep 0.2; done
xdotool key Down sleep 0.2 key Down sleep 0.3 key Return
if dlg=$(window "^Patch Errors$" 10); then
    sleep 1
    shot patch-report-errors "$dlg"
    xwd -id "$dlg" -silent | xwdtopnm 2>/dev/null >"$work/errors.ppm"
    # Rows of grey text on the list's black: one per message.
    rows=$(python3 - "$work/errors.ppm" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
w, h, top = (int(v) for v in data.split(maxsplit=4)[1:4])
# The samples end the file; two bytes a sample above 255, most significant first.
size = w * h * 3 * (2 if top > 255 else 1)
px = data[len(data) - size:][::2 if top > 255 else 1]
rows, inside = 0, False
for y in range(30, h - 60):
    text = 0
    for x in range(12, min(w, 580)):
        r, g, b = px[(y * w + x) * 3:(y * w + x) * 3 + 3]
        text += 90 <= r <= 200 and abs(r - g) < 10 and abs(r - b) < 10
    if text >= 3 and not inside:
        rows += 1
    inside = text >= 3
print(rows)
PY
)
    echo "rows in Patch Errors: $rows"
    [ "$rows" = 3 ] || { echo "FAIL: Patch Errors lists $rows rows, not the show's 3 faults"; fail=1; }
    eval "$(xdotool getwindowgeometry --shell "$dlg")"
    # Ok sits in the bottom right corner.
    xdotool mousemove --window "$dlg" $((WIDTH - 45)) $((HEIGHT - 28)) click 1
    sleep 0.5
    window "^Patch Errors$" 1 >/dev/null && { echo "FAIL: Ok left Patch Errors open"; fail=1; }
else
    echo "FAIL: Check Patch showed no Patch Errors"; fail=1
fi

# Cancel in the choice ends the command: no save dialog, no file.
xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+e
choice=$(window "^Select Items$" 10) || die "Ctrl-e asked nothing"
xdotool sleep 0.5 windowfocus --sync "$choice" key Escape sleep 0.5
window "^Export file$" 2 >/dev/null && { echo "FAIL: Cancel went on to the save dialog"; fail=1; }

out=$work/export.csv
xdotool windowfocus --sync "$main" key --clearmodifiers ctrl+e
choice=$(window "^Select Items$" 10) || die "Ctrl-e asked nothing the second time"
xdotool sleep 0.5
shot patch-report-select-items "$choice"
xdotool windowfocus --sync "$choice" key Return # OK, every section ticked
save=$(window "^Export file$" 10) || die "no save dialog"
xdotool sleep 0.8
shot patch-report-save-dialog "$save"
# The name field holds the proposed name; a full path replaces it.
xdotool windowfocus --sync "$save" key ctrl+a type --delay 10 "$out"
xdotool sleep 0.3 key Return
for _ in $(seq 1 50); do [ -s "$out" ] && break; sleep 0.1; done
sleep 0.3
if [ ! -s "$out" ]; then
    echo "FAIL: no csv file written"; fail=1
else
    cp "$out" "$art/patch-report-export.csv"
    if ! cmp -s "$out" "$here/../data/Shows/patch-report.csv"; then
        echo "FAIL: the export differs from the golden file:"
        diff "$here/../data/Shows/patch-report.csv" "$out" | head -20
        fail=1
    fi
    python3 - "$out" <<'PY' || fail=1
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
fixtures = rows.index(["ID", "Name", "Manufacturer", "Type", "Mode", "Location", "Patch Part",
                       "Universe", "Address", "Note", "Info"])
want = {
    "a,b": ["1", "a,b", "Generic", "Dimmer", "", "Truss 1", "Stage.1", "Stage", "1", "front", ""],
    "=1+1": ["2", "'=1+1", "Generic", "Dimmer", "", "", "Stage.1", "Stage", "1", "", ""],
}
got = {r[1].lstrip("'"): r for r in rows[fixtures + 1:] if len(r) > 1 and r[0] in ("1", "2")}
bad = [name for name, row in want.items() if got.get(name) != row]
second = [r for r in rows if r[:6] == [""] * 6]
if bad or len(second) != 1 or second[0][7:9] != ["Upatched", "-"]:
    print("FAIL: csv reader got", {n: got.get(n) for n in want}, "and", second)
    sys.exit(1)
print("csv reader: fields of", ", ".join(want), "and the second part's line as written")
PY
fi

kill -TERM "$pid"
if ask=$(window "^Exit$" 5); then
    xdotool windowfocus --sync "$ask" key Return
fi
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && die "Tessrav4 did not end within 10 s"
wait "$pid"; rc=$?; pid=
[ $rc -eq 0 ] || die "Tessrav4 exited with $rc"
[ $fail -eq 0 ] && echo "PASS"
exit $fail
