#!/usr/bin/env bash
# The device view and the web page tab in the running program. Host A (198.18.0.1) runs
# Tessrav4 under its own Xvfb; host B (198.18.0.2) a simulated device of the maker named
# "A Node"; host C (198.18.0.3) another maker's Art-Net device "B Web", which answers polls
# and serves its web page with python3's http.server. A double click on "A Node" in the
# resource tree opens its view (front and back pictures with the ports); a double click on
# "B Web" opens its web page in a tab, which the server must see asked for. Typing a dead
# address into that tab's field and pressing Enter must be tried once more over https and
# then stop. The browser control comes from the module tessra-webview.so beside the program,
# which the program loads only when the first web page tab is made: the browser engine is in
# the program's memory only after that, and the page must then be drawn. Pictures of both
# tabs are kept as artefacts.
#   device_view_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: device_view_lab.sh BINDIR}
. "$(dirname "$0")/sanitizer_env.sh"
. "$(dirname "$0")/lab_host.sh"
lab_init tdvw Tessrav4 tessra-nodesim -- python3
cleanup() { lab_down tessra sim web; }
trap cleanup EXIT
trap 'exit 1' INT TERM
die() {
    echo "FAIL: $*"
    echo "--- Tessrav4:"; tail -n 30 "$work/tessra.log"
    echo "--- web host:"; tail -n 10 "$work/web.log" 2>/dev/null
    exit 1
}

# The program itself does not link the browser control; its module sits beside it.
# (the AddressSanitizer build links it on purpose: its leak check cannot take it loaded later)
[ -n "${TESSRA_SANITIZED:-}" ] || ! readelf -d "$bin/Tessrav4" | grep -qi webview || die "Tessrav4 links the web view"
[ -f "$bin/tessra-webview.so" ] || die "no tessra-webview.so beside Tessrav4"
# mapped NAME: whether the running program has a shared library of that name loaded.
mapped() { grep -q "$1" "/proc/$(cat "$work/tessra.pid")/maps"; }

lab_up 3
lab_display
mkdir -p "$work/site"
echo '<html><head><title>B Web setup</title></head><body><h1>B Web</h1></body></html>' \
    >"$work/site/index.html"
onC sh -c 'echo $$ >"$1"; shift; exec "$@"' _ "$work/web.pid" python3 -u \
    "$here/artnet_web_host.py" 198.18.0.3 "B Web" "$work/site" >"$work/web.log" 2>&1 &
lab_device tolva 4711 "A Node"
# The browser control's sandbox and compositor do not run inside the lab's namespaces.
lab_tessra WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 WEBKIT_DISABLE_COMPOSITING_MODE=1

main=$(window "^Tessra v4 by VEK lighting$") || die "no main window"
sleep 12 # both devices found by their poll replies and online
[ -n "${TESSRA_SANITIZED:-}" ] || ! mapped libwebkit2gtk || die "the browser engine was loaded before any web page tab"
mapped tessra-webview.so && die "the browser module was loaded before any web page tab"

# The resource tree's category "Network Items", opened, lists both devices, "B Web" first
# (default layout of a main window that fills the screen, 1600x1000, in main-window
# coordinates).
category=(${TESSRA_TREE_CATEGORY:-88 157})
web=(${TESSRA_TREE_ITEM:-133 179})
node=(${TESSRA_TREE_SECOND_ITEM:-133 201})
xdo windowfocus --sync "$main" sleep 0.3 mousemove --window "$main" "${category[@]}" \
    sleep 0.3 click 1 sleep 0.5 key Right sleep 0.5
xdo mousemove --window "$main" "${node[@]}" sleep 0.3 click --repeat 2 --delay 120 1
sleep 3
picture "$main" device-view-node.png
# The view's page (black) holds the device's front and back pictures, one under the other:
# two bands of lit rows, each as wide as the pictures drawn.
X xwd -id "$main" -silent | xwdtopnm 2>/dev/null >"$work/node.ppm"
python3 - "$work/node.ppm" <<'PY' || die "the device view did not draw front and back"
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
print(f"picture bands in the device view: {bands}")
sys.exit(0 if bands == 2 else 1)
PY

xdo mousemove --window "$main" "${web[@]}" sleep 0.3 click --repeat 2 --delay 120 1
for _ in $(seq 1 75); do grep -q '"GET / HTTP' "$work/web.log" && break; sleep 0.2; done
grep -q '"GET / HTTP' "$work/web.log" || die "the device's web page was not asked for"
sleep 3
picture "$main" device-view-web.png
grep -q "without a browser control" "$work/tessra.log" && die "the tab had no browser control"
mapped tessra-webview.so || die "the browser module is not loaded after the web page tab"
mapped libwebkit2gtk || die "the browser engine is not loaded after the web page tab"
# The page (a white one with a black heading) fills the tab below its address row.
X xwd -id "$main" -silent | xwdtopnm 2>/dev/null >"$work/web.ppm"
python3 - "$work/web.ppm" <<'PY' || die "the device's page was not drawn in the tab"
import sys
data = open(sys.argv[1], "rb").read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
pixels = parts[4]
x0, x1, y0, y1 = 300, 1150, 160, 650
white = total = 0
for y in range(y0, y1, 5):
    row = pixels[(y * w + x0) * 3:(y * w + x1) * 3]
    for i in range(0, len(row), 15):
        total += 1
        white += min(row[i:i + 3]) > 230
print(f"white share of the web tab's page: {white / total:.2f}")
sys.exit(0 if white / total > 0.8 else 1)
PY
echo "the web tab loaded the device's page through the browser module"

# The address field (above the page, in the tab) takes a dead address.
field=(${TESSRA_WEB_FIELD:-700 112})
xdo mousemove --window "$main" "${field[@]}" sleep 0.3 click 1 sleep 0.3 key ctrl+a \
    type --delay 30 "198.18.0.99/gone/"
xdo key Return
for _ in $(seq 1 100); do grep -q '^https://198.18.0.99/gone' "$work/tessra.log" && break; sleep 0.2; done
sleep 5
picture "$main" device-view-dead.png
plain=$(grep -c '^http://198.18.0.99/gone' "$work/tessra.log")
secure=$(grep -c '^https://198.18.0.99/gone' "$work/tessra.log")
[ "$plain" -eq 1 ] || die "the dead address failed $plain times over http (1 expected)"
[ "$secure" -eq 1 ] || die "the dead address was tried $secure times over https (1 expected)"
echo "the dead address was retried once over https and stopped"

# View > Add Panel (Ctrl-p) runs the tab wizard; its defaults, taken with Enter on every page,
# give a list of the fixtures in a new floating panel.
visible() { X timeout 10 xdotool search --onlyvisible --name '' 2>/dev/null | wc -l; }
before=$(visible)
xdo windowfocus --sync "$main" sleep 0.3 key ctrl+p
wiz=$(window "^Create new tab$" 20) || die "Add Panel showed no tab wizard"
picture "$wiz" device-view-wizard.png
for _ in 1 2 3 4; do xdo windowfocus --sync "$wiz" sleep 0.4 key Return; sleep 0.8; done
for _ in $(seq 1 25); do X xdotool search --onlyvisible --name "^Create new tab$" >/dev/null 2>&1 || break; sleep 0.2; done
X xdotool search --onlyvisible --name "^Create new tab$" >/dev/null 2>&1 && die "the wizard did not finish"
sleep 1
after=$(visible)
[ "$after" -gt "$before" ] || die "no new panel after the wizard ($before windows before, $after after)"
X xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"$art/device-view-new-panel.png" 2>/dev/null
echo "Add Panel's wizard made a new panel"
