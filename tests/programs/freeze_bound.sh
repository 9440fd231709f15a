# Shared by the program tests (through station.sh and lab_host.sh). An answer the user waits
# for is bounded only where a freeze or a hang shows: these tests must pass on a small machine
# busy with other work. How quickly the program answers is measured by bench/ and printed here.
# freeze_ms: the longest a window, a click or the web remote may keep a user waiting (the
# probes give up after 5 s and record 99999).
freeze_ms=${TESSRA_FREEZE_MS:-5000}
# Memory bounds hold in the ordinary build only: under the sanitizers (scripts/test --sanitize
# or --tsan) most of a process's memory is the sanitizer's shadow and quarantine.
memory_bounded() { [ -z "${TESSRA_SANITIZED:-}" ]; }
