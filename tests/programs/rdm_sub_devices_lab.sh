#!/usr/bin/env bash
# Sub-devices that their root no longer has, in the running program. Host 1 (198.18.0.1) runs
# olad with its dummy dimmer of four sub-devices behind its Art-Net node; host 2 (198.18.0.2)
# runs Tessrav4 with RDM on. olad starts again with two sub-devices on the dimmer (it refuses
# requests to 3 and 4): within the root's count check and a lost time sub-devices 3 and 4, and
# only they, go "Lost" (one log line each), while the root and sub-devices 1 and 2 stay.
# A picture of the list is kept.
#   rdm_sub_devices_lab.sh BINDIR
# Exit 77 (skipped) without root or a needed tool.
set -u
bin=${1:?usage: rdm_sub_devices_lab.sh BINDIR}
. "$(dirname "$0")/ola_lab.sh"
OLA_LAB_SHOTS=rdm-sub-devices
OLA_LAB_DUMMY='dimmer_subdevice_count = 4
' OLA_LAB_TOOLS="tshark xwd xwdtopnm pnmtopng" ola_lab_olad trdms
ola_lab_capture
ola_lab_tessra
ola_lab_rdm_on
sleep 10
before=$(grep -c "Lost RDM Device" "$work/tessra.log")
ola_lab_check "no device lost while olad's dimmer has four sub-devices ($before)" [ "$before" -eq 0 ]

stop "$work/olad.pid" >/dev/null
sed -i 's/^dimmer_subdevice_count = 4$/dimmer_subdevice_count = 2/' "$C/ola-dummy.conf"
on1 sh -c 'echo $$ >"$1"; exec runuser -u olad -- olad --no-register-with-dns-sd --no-http -c "$2"' \
    olad "$work/olad.pid" "$C" >>"$work/olad.log" 2>&1 &
for _ in $(seq 1 150); do on1 ola_dev_info >/dev/null 2>&1 && break; sleep 0.1; done
ola_lab_patch
# The root's sub-device count is asked every 30 s; a bound for a loaded machine on top.
sleep 50
ola_lab_shot after
ola_lab_keep rdm-sub-devices
grep "Lost RDM Device" "$work/tessra.log"
gone=$(grep -cE "Lost RDM Device [0-9A-F]{4}-[0-9A-F]{8} - [34]$" "$work/tessra.log")
all=$(grep -c "Lost RDM Device" "$work/tessra.log")
ola_lab_check "sub-devices 3 and 4 went Lost ($gone)" [ "$gone" -eq 2 ]
ola_lab_check "nothing else went Lost ($all in all)" [ "$all" -eq 2 ]
stop "$work/tessra.pid" || exit 1
[ $fail -eq 0 ] && echo "PASS"
exit $fail
