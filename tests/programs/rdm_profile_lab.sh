#!/usr/bin/env bash
# RDM fixture profiles in the running program, against two of olad's dummy responders over
# Art-Net. Host 1 (198.18.0.1) runs olad, host 2 (198.18.0.2) Tessrav4, whose profile file is
# set in its config before start. The first responder's panel "Save" opens "Save RDM Fixture
# Profile"; with "Save Mode" unticked and the custom label "Tested $DATE" kept, Save writes the
# file: valid XML holding the responder's type with its start address and label, and no
# personality. The second responder, moved to another start address with ola_rdm_set before
# the program started, is selected and "Load" pressed; the question about the address change
# stays open until it is answered Yes, and ola_rdm_get then reads the stored address from it
# (olad's dummy responder refuses a SET of its label, so only the address is read back).
# Pictures of each step are kept.
#   rdm_profile_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: rdm_profile_lab.sh BINDIR}
. "$(dirname "$0")/ola_lab.sh"
# Two plain dummy responders, nothing else.
OLA_LAB_DUMMY='dummy_device_count = 2
dimmer_count = 0
moving_light_count = 0
ack_timer_count = 0
advanced_dimmer_count = 0
sensor_device_count = 0
network_device_count = 0
' OLA_LAB_TOOLS="xmllint ola_rdm_get ola_rdm_set" ola_lab_olad trdmf
# The list shows the second responder first: it is the one saved from.
uid1=7a70:ffffff01
uid2=7a70:ffffff00
rdm_get() { on1 ola_rdm_get -u 1 --uid "$@" 2>&1; }
address() { rdm_get "$1" dmx_start_address | grep -o '[0-9]\+' | tail -n1; }
on1 ola_rdm_set -u 1 --uid "$uid2" dmx_start_address 77 >/dev/null 2>&1 || die "ola_rdm_set"
[ "$(address "$uid2")" = 77 ] || die "the second responder did not move to 77"

# The profile file the user points the program at: an empty one, as the program writes it.
tpf=$work/home/profiles.tpf
conf="$work/home/.config/VEK lighting/Tessrav4.conf"
mkdir -p "$(dirname "$conf")"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<Tessra_RDM_Fixture_Profiles version="1.0"/>\n' \
    >"$tpf"
printf 'RdmFixtureProfilesLocation=%s\n' "$tpf" >"$conf"
ola_lab_tessra

shot() { # name
    X sh -c "xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >'$art/rdm-profile-$1.png'" 2>/dev/null
}
xdo() { X xdotool "$@"; }
window() { # title-regex seconds: the visible window's id
    X timeout "$2" bash -c 'until id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null |
        head -n1) && [ -n "$id" ]; do sleep 0.2; done; echo "$id"' _ "$1"
}
X xdotool windowfocus --sync "$main" key --clearmodifiers alt+r sleep 0.8 key Return
sleep 15
shot rdm-on
xdo mousemove 83 200 click --repeat 2 --delay 80 1 sleep 1.5
shot tree
# The RDM Devices list: the first row is the first responder.
xdo mousemove 271 150 click 1 sleep 2
shot panel-first
# Profile Settings "Save".
xdo mousemove 1287 697 click 1
dlg=$(window "^Save RDM Fixture Profile$" 10) || die "no Save RDM Fixture Profile dialog"
sleep 1
# "Save Mode" unticked; the address and the custom label "Tested $DATE" stay ticked.
xdo mousemove 617 325 click 1 sleep 0.5
shot save-dialog
xdo mousemove 957 704 click 1
X timeout 15 bash -c 'while xdotool search --onlyvisible --name "^Save RDM Fixture Profile$" \
    >/dev/null 2>&1; do sleep 0.2; done' || die "the dialog did not close on Save"
sleep 1
shot saved
cp "$tpf" "$art/rdm-profile.tpf" 2>/dev/null

fail=0
check() { # what condition...
    local what=$1; shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; fail=1; fi
}
echo "--- $tpf"; cat "$tpf"; echo "---"
check "the profile file is valid XML" xmllint --noout "$tpf"
xp() { xmllint --xpath "$1" "$tpf" 2>/dev/null; }
info=$(rdm_get "$uid1" device_info)
echo "$info"
model=$(echo "$info" | sed -n 's/^Device Model: *\([0-9]*\).*/\1/p' | head -n1)
addr1=$(address "$uid1")
echo "first responder: model ${model:-?}, start address ${addr1:-?}"
check "the responder's maker is in the file" [ "$(xp 'string(//Manufacturer/@ID)')" = 7A70 ]
check "the responder's type is in the file" \
    [ "$(xp 'string(//Manufacturer/DeviceType/@ID)')" = "$(printf '%04X' "${model:-0}")" ]
check "the start address stored" [ "$(xp 'string(//DeviceType/PID[@PID="00F0"]/@Value)')" = "$addr1" ]
check "the custom label stored" \
    [ "$(xp 'string(//DeviceType/PID[@PID="0082"]/@Value)')" = 'Tested $DATE' ]
check "the unticked personality not stored" [ "$(xp 'count(//PID[@PID="00E0"])')" = 0 ]

# The second responder, moved to 77 before the program started, loaded.
xdo mousemove 271 172 click 1 sleep 2
shot panel-second
xdo mousemove 1425 697 click 1
q=$(window "^Warning, Mode or Address will be changed!$" 10) || die "no question on Load"
sleep 1.5
shot question
check "the question stays open until answered" \
    X xdotool search --onlyvisible --name "^Warning, Mode or Address will be changed!$"
# Yes, the last button in its bottom right corner.
eval "$(X xdotool getwindowgeometry --shell "$q")"
xdo mousemove $((X + WIDTH - 56)) $((Y + HEIGHT - 31)) click 1
X timeout 10 bash -c 'while xdotool search --onlyvisible \
    --name "^Warning, Mode or Address will be changed!$" >/dev/null 2>&1; do sleep 0.2; done' ||
    die "the question did not close on Yes"
for _ in $(seq 1 50); do [ "$(address "$uid2")" = "$addr1" ] && break; sleep 0.2; done
addr2=$(address "$uid2")
echo "second responder after Load: start address ${addr2:-?}"
check "the second responder holds the stored start address" [ "$addr2" = "$addr1" ]
sleep 2
shot loaded
stop "$work/tessra.pid" || exit 1
[ $fail -eq 0 ] && echo "PASS"
exit $fail
