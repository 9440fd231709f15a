# The start that the lab tests against olad share, sourced after bin is set:
#   ola_lab_start PREFIX           = ola_lab_olad PREFIX, ola_lab_capture, ola_lab_tessra
# OLA_LAB_DUMMY: more lines for olad's dummy device configuration; OLA_LAB_TOOLS: more tools
# the test needs (skipped without them); OLA_LAB_PATCH_LATER: leave the patch to ola_lab_patch.
# Host 1 (198.18.0.1) runs olad with only Art-Net (on its own address) and the dummy device, its
# RDM responders patched to universe 1 of its Art-Net port; host 2 (198.18.0.2) runs tshark on
# UDP 6454 (into $work/rdm.pcapng), an Xvfb and Tessrav4, whose main window is $main once it
# shows. Sets pre, work, art, src, d, main and pcap; defines on1, on2, X, die and cleanup (run at
# exit). Exits 77 (skipped) without root or a needed tool.
ola_lab_olad() {
    skip() { echo "SKIP: $*"; exit 77; }
    [ "$(id -u)" -eq 0 ] || skip "needs root for the namespaces"
    for t in ip Xvfb xdotool olad ola_patch ola_dev_info runuser ${OLA_LAB_TOOLS:-}; do
        command -v $t >/dev/null || skip "$t missing"
    done
    id olad >/dev/null 2>&1 || skip "no olad user"
    [ -x "$bin/Tessrav4" ] || { echo "FAIL: $bin/Tessrav4 missing"; exit 1; }
    bin=$(cd "$bin" && pwd)
    src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

    pre=$1$$
    work=$(mktemp -d)
    chmod 0755 "$work"
    art=${TESSRA_ARTIFACT_DIR:-$bin/../artifacts}
    mkdir -p "$art"
    . "$(dirname "${BASH_SOURCE[0]}")/lab_host.sh"
    cleanup() {
        for p in tessra olad tshark xvfb; do [ -e "$work/$p.pid" ] && stop "$work/$p.pid" >/dev/null; done
        wait 2>/dev/null
        TESSRA_LAB=$pre "$src/scripts/lab" down >/dev/null 2>&1
        rm -rf "$work"
    }
    trap cleanup EXIT
    trap 'exit 1' INT TERM
    die() { echo "FAIL: $*"; tail -n 30 "$work/tessra.log"; exit 1; }

    TESSRA_LAB=$pre "$src/scripts/lab" up 2 >/dev/null || die "lab"
    on1() { ip netns exec ${pre}1 "$@"; }
    on2() { ip netns exec ${pre}2 "$@"; }

    # olad with only Art-Net (on host 1's address) and the dummy device.
    C=$work/ola
    mkdir -p "$C"
    for p in espnet ftdidmx gpio karate kinet milinst opendmx openpixelcontrol osc pathport renard \
        sandnet shownet spi stageprofi uartdmx usbdmx usbserial e131; do
        echo 'enabled = false' >"$C/ola-$p.conf"
    done
    printf 'enabled = true\nip = 198.18.0.1\n' >"$C/ola-artnet.conf"
    printf 'enabled = true\n%s' "${OLA_LAB_DUMMY:-}" >"$C/ola-dummy.conf"
    chown -R olad "$C"
    on1 sh -c 'echo $$ >"$1"; exec runuser -u olad -- olad --no-register-with-dns-sd --no-http -c "$2"' \
        olad "$work/olad.pid" "$C" >"$work/olad.log" 2>&1 &
    olad_serving on1 2 "$work/olad.pid" # Art-Net and the dummy device
    [ -n "${OLA_LAB_PATCH_LATER:-}" ] || ola_lab_patch
}

# The dummy responders and olad's Art-Net port on universe 1 (done by ola_lab_olad unless
# OLA_LAB_PATCH_LATER is set).
ola_lab_patch() {
    on1 ola_patch -d 1 -p 0 -u 1 >/dev/null 2>&1
    on1 ola_patch -d 2 -p 0 -i -u 1 >/dev/null 2>&1
    olad_patched on1 2 1 || die "olad did not take the patch"
}

# tshark on host 2, UDP 6454, into $pcap.
ola_lab_capture() {
    pcap=$work/rdm.pcapng
    on2 sh -c 'echo $$ >"$1"; exec tshark -q -i eth0 -w "$2" -f "udp port 6454"' tshark \
        "$work/tshark.pid" "$pcap" >"$work/tshark.log" 2>&1 &
    tshark_listening "$work/tshark.log"
}

# Xvfb and Tessrav4 on host 2 (its home in $work/home); $main once its window shows.
ola_lab_tessra() {
    on2 sh -c 'echo $$ >"$1"; exec Xvfb -displayfd 3 -screen 0 1600x1000x24 -dpi 96 -noreset -nolisten tcp \
        3>"$2"' xvfb "$work/xvfb.pid" "$work/display" >"$work/xvfb.log" 2>&1 &
    for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    d=$(head -n1 "$work/display")
    [ -n "$d" ] || die "Xvfb did not start"
    X() { on2 env DISPLAY=":$d" "$@"; }

    mkdir -p "$work/home"
    on2 env DISPLAY=":$d" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_DATA_HOME="$work/home/.local" GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
        sh -c 'echo $$ >"$1"; exec "$2"' tessra "$work/tessra.pid" "$bin/Tessrav4" \
        >"$work/tessra.log" 2>&1 &
    main=$(X timeout 40 bash -c 'until id=$(xdotool search --onlyvisible --name "^Tessra v4" \
        2>/dev/null | head -n1) && [ -n "$id" ]; do sleep 0.2; done; echo "$id"') ||
        die "no main window"
    # olad answers the program's polls: its node becomes an item within a few seconds.
    sleep 8
}

# The steps the RDM lab tests take in the program, after ola_lab_tessra. OLA_LAB_SHOTS: the
# name the pictures start with ($art/$OLA_LAB_SHOTS-NAME.png); fail: 1 once a check failed.
fail=0
ola_lab_shot() { # name
    X sh -c "xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >'$art/$OLA_LAB_SHOTS-$1.png'" 2>/dev/null
}
ola_lab_check() { # what condition...
    local what=$1; shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; fail=1; fi
}
# RDM on from the RDM menu, and the RDM Devices category of the resource tree opened.
ola_lab_rdm_on() {
    X xdotool windowfocus --sync "$main" key --clearmodifiers alt+r sleep 0.8 key Return
    sleep 12
    ola_lab_shot rdm-on
    X xdotool mousemove 83 200 click --repeat 2 --delay 80 1 sleep 1.5
    ola_lab_shot list
}
# RDM > RDM Discovery.
ola_lab_rdm_discovery() {
    X xdotool windowfocus --sync "$main" key --clearmodifiers alt+r sleep 0.8 key Down sleep 0.3 key Return
    sleep 3
    ola_lab_shot discovery
}
# olad's moving light (the fourth row of the list) selected, an Address typed into its grid
# as the user does: a click into the value, the number, Return.
ola_lab_type_address() { # address
    X xdotool mousemove 271 215 click 1 sleep 2
    ola_lab_shot selected
    X xdotool mousemove 1417 546 click 1 sleep 0.8
    X xdotool key --clearmodifiers ctrl+a sleep 0.2 type --delay 60 "$1"
    X xdotool key Return
    sleep 4
    ola_lab_shot address
}

# The capture ends; it and the program's output are kept as $art/NAME.pcapng and .log.
ola_lab_keep() { # name
    stop "$work/tshark.pid" >/dev/null
    cp "$pcap" "$art/$1.pcapng" 2>/dev/null
    cp "$work/tessra.log" "$art/$1.log" 2>/dev/null
}
# The table requests from the program to olad after a time, as "time net count addresses"
# (the addresses in hex, two digits each).
ola_lab_tod_requests() { # from
    tshark -r "$pcap" -Y "artnet.header.opcode == 0x8000 && ip.src == 198.18.0.2 && \
        ip.dst == 198.18.0.1 && frame.time_epoch > $1" -T fields -e frame.time_epoch \
        -e artnet.tod_request.net -e artnet.tod_request.ad_count \
        -e artnet.tod_request.address 2>/dev/null
}

ola_lab_start() {
    OLA_LAB_TOOLS="tshark ${OLA_LAB_TOOLS:-}" ola_lab_olad "$1"
    ola_lab_capture
    ola_lab_tessra
}
