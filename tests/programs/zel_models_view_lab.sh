#!/usr/bin/env bash
# The newer node models in the running program's device view. Host A (198.18.0.1) runs
# Tessrav4 under its own Xvfb; hosts B to E run tessra-nodesim as "ambry", "kipvarro",
# "wrenlet" and "playvaultzel". Each is found by its poll reply; a double click on each of
# the four items of the resource tree's "Network Items" opens its view, which must draw its
# front and back pictures. A picture of each view is kept as an artefact.
#   zel_models_view_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: zel_models_view_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tzelv Tessrav4 tessra-nodesim -- python3
cleanup() { lab_down tessra sim1 sim2 sim3 sim4; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; tail -n 30 "$work/tessra.log"
    picture "${main:-root}" zel-models-view-failed.png
    exit 1
}

lab_up 5
lab_display
# One model a host; the IDs follow the names' order, so that the tree lists them so.
sim() { # HOST MODEL ID NAME
    local h=$1 address=198.18.0.$(($1 + 1))
    ip netns exec "${pre}$((h + 1))" sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/sim$h.pid" \
        "$bin/tessra-nodesim" --model "$2" --id "$3" --name "$4" --address "$address" \
        >>"$work/sim.log" 2>&1 &
}
sim 1 ambry 101 "A Ambry"
sim 2 kipvarro 102 "B Kip Varro"
sim 3 wrenlet 103 "C Wrenlet"
sim 4 playvaultzel 104 "D PlayVault"
lab_tessra LC_ALL=C.UTF-8 LANG=C.UTF-8

main=$(window "^Tessra v4 by VEK lighting$") || die "no main window"
sleep 12 # every device found by its poll reply

category=(${TESSRA_TREE_CATEGORY:-88 157})
xdo windowfocus --sync "$main" sleep 0.3 mousemove --window "$main" "${category[@]}" \
    sleep 0.3 click 1 sleep 0.5 key Right sleep 1
picture "$main" zel-models-tree.png
fail=0
for row in 1 2 3 4; do
    y=$((${TESSRA_TREE_ITEM_Y:-179} + (row - 1) * ${TESSRA_TREE_ROW_H:-22}))
    xdo mousemove --window "$main" "${TESSRA_TREE_ITEM_X:-133}" "$y" sleep 0.3 \
        click --repeat 2 --delay 120 1
    sleep 3
    picture "$main" "zel-models-view-$row.png"
    X xwd -id "$main" -silent | xwdtopnm 2>/dev/null >"$work/view.ppm"
    python3 - "$work/view.ppm" "$row" <<'PY' || fail=1
import sys
data = open(sys.argv[1], "rb").read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
pixels = parts[4]
# The tab's page in main-window pixels (default layout at 1600x1000).
x0, x1, y0, y1 = 260, 1200, 95, 700
lit = []
for y in range(y0, y1):
    row = pixels[(y * w + x0) * 3:(y * w + x1) * 3]
    lit.append(sum(1 for i in range(0, len(row), 3) if max(row[i:i + 3]) > 60) > 200)
bands = sum(1 for i in range(1, len(lit)) if lit[i] and not lit[i - 1])
print(f"item {sys.argv[2]}: picture bands in the device view: {bands}")
# Front and back pictures, one band each; the Wrenlet has a front picture only.
sys.exit(0 if bands == (1 if sys.argv[2] == "3" else 2) else 1)
PY
done
[ $fail -eq 0 ] || die "a device view drew no picture"
echo "PASS"
