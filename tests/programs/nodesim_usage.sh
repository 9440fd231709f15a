#!/usr/bin/env bash
# tessra-nodesim refuses what it cannot read: a lone option (--help among them), an option
# without its value and an unknown option each print the usage and end with exit code 2,
# before any socket is opened.
#   nodesim_usage.sh BINDIR
set -u
bin=${1:?usage: nodesim_usage.sh BINDIR}
sim=$bin/tessra-nodesim
[ -x "$sim" ] || { echo "FAIL: $sim missing"; exit 1; }
fail=0
for args in "--help" "--model" "--model tolva --id" "--bogus 1" "tolva" "--model tolva --frobnicate"; do
    # shellcheck disable=SC2086
    err=$(timeout 5 "$sim" $args 2>&1 >/dev/null)
    rc=$?
    if [ $rc -ne 2 ] || ! grep -q "^usage: tessra-nodesim" <<<"$err"; then
        echo "FAIL: tessra-nodesim $args: exit code $rc, output: $err"
        fail=1
    fi
done
[ $fail -eq 0 ] && echo "PASS"
exit $fail
