#!/usr/bin/env bash
# bench_patch_engine's command line only, never a measuring run: usage on
# stdout for --help, exit status 2 naming an unknown argument, before any part
# has run. Run by CTest in the native build.
# Usage: tests/scripts/bench_patch_engine_test.sh BENCH_PATCH_ENGINE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bench=$1
# shellcheck source=tests/scripts/test-lib.sh
source "$here/test-lib.sh"
quillmend_test_begin bench-patch-engine-test

for argument in --help -h; do
  out=$(timeout 10 "$bench" "$argument" 2>/dev/null)
  rc=$?
  [ "$rc" -eq 0 ] || fail "$argument: exit status $rc"
  grep -q '^usage: bench_patch_engine' <<<"$out" || fail "$argument: no usage on stdout"
done

# name | arguments | the argument named
cases=(
  "a word|bogus|bogus"
  "an unknown one after a part|patch --rounds|--rounds"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name arguments named <<<"$row"
  read -r -a words <<<"$arguments"
  err=$(timeout 10 "$bench" "${words[@]}" 2>&1 >/dev/null)
  rc=$?
  [ "$rc" -eq 2 ] || fail "$name: exit status $rc, not 2"
  grep -qF -- "unknown argument \"$named\"" <<<"$err" || fail "$name: the argument is not named: $err"
done

quillmend_test_end
echo "bench_patch_engine: command line as it should be"
