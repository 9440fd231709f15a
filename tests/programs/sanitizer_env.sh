# Sourced by the program tests that start Tessrav4 under env -i: san_env holds the sanitizer
# builds' options (report files, suppressions), which env -i would otherwise drop.
san_env=()
for v in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
    [ -n "${!v:-}" ] && san_env+=("$v=${!v}")
done
