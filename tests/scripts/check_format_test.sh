#!/usr/bin/env bash
# scripts/check-format in a scratch repository: only lines changed since the base are held to
# the format, a badly formatted change fails and names its file, a formatted one passes.
set -u
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
setup() {
    rm -rf "$work/repo"; mkdir -p "$work/repo/scripts" "$work/repo/.ci"
    cp "$src/scripts/check-format" "$work/repo/scripts/"
    cp "$src/.clang-format" "$work/repo/"
    cd "$work/repo" && git init -q && git config user.email t@t && git config user.name t
    # an old file that was never formatted: untouched, it must not fail the check
    printf 'int   old( int a ){return a;}\n' >old.cpp
    printf 'int kept()\n{\n    return 1;\n}\n' >kept.cpp
    git add -A && git commit -qm base && git rev-parse HEAD >.ci/format-base
}
# name | change made after the base | committed? | expected exit
while IFS='|' read -r name change commit want; do
    setup
    eval "$change"
    [ "$commit" = yes ] && git add -A && git commit -qm change
    out=$(scripts/check-format 2>&1); rc=$?
    if [ "$rc" != "$want" ]; then
        echo "FAIL $name: exit $rc, expected $want"; echo "$out"; fail=1
    elif [ "$want" = 1 ] && ! grep -q 'kept.cpp\|new.cpp' <<<"$out"; then
        echo "FAIL $name: the unformatted file is not named"; echo "$out"; fail=1
    else
        echo "ok   $name"
    fi
done <<'CASES'
nothing changed|true|no|0
old unformatted file left alone, formatted line added elsewhere|printf 'int kept()\n{\n    return 2;\n}\n' >kept.cpp|yes|0
unformatted line committed|printf 'int kept()\n{\n    return   2 ;\n}\n' >kept.cpp|yes|1
unformatted line in the work tree only|printf 'int kept()\n{\n    return   2 ;\n}\n' >kept.cpp|no|1
new unformatted file|printf 'int  f( ){return 0;}\n' >new.cpp; git add new.cpp|yes|1
new formatted file|printf 'int f()\n{\n    return 0;\n}\n' >new.cpp; git add new.cpp|yes|0
CASES
exit $fail
