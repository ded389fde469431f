#!/usr/bin/env bash
# window_bench's command line: usage on --help, exit status 2 naming a wrong
# argument; and a run of one round, which measures both commands and leaves
# the prefix as it found it (no sandbox, no RootDir value, no vcl100.bpl).
# Run by CTest in the Wine tests' session.
# Usage: tests/scripts/window_bench_test.sh BUILD_DIR WINDOW_BENCH_EXE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
bench=$2
session=("$here/../../scripts/lib/wine-session" run "$build")
# shellcheck source=tests/scripts/test-lib.sh
source "$here/test-lib.sh"
quillmend_test_begin window-bench-test
run_bench() {  # run_bench ARGUMENT...: its exit status in $rc, its output in $work/out.txt and $work/err.txt
  timeout 120 bash "${session[@]}" "$bench" "$@" >"$work/out" 2>"$work/err"
  rc=$?
  tr -d '\r' <"$work/out" >"$work/out.txt"
  tr -d '\r' <"$work/err" >"$work/err.txt"
}

for argument in --help -h; do
  run_bench "$argument"
  [ "$rc" -eq 0 ] || fail "$argument: exit status $rc"
  grep -q '^Usage: window_bench \[ROUNDS\]' "$work/out.txt" || fail "$argument: no usage: $(head -c 300 "$work/out.txt")"
done

# name | arguments
cases=(
  "a word|bogus"
  "no rounds|0"
  "two arguments|3 4"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name arguments <<<"$row"
  read -r -a words <<<"$arguments"
  run_bench "${words[@]}"
  [ "$rc" -eq 2 ] || fail "$name: exit status $rc, not 2: $(head -c 300 "$work/err.txt")"
  grep -q '^Usage: window_bench' "$work/err.txt" || fail "$name: no usage on stderr"
done

# One measured round: 0 or 1 (a goal missed on a busy machine), never "could
# not measure", both ratios printed, and nothing left in the prefix.
run_bench 1
[ "$rc" -eq 0 ] || [ "$rc" -eq 1 ] || fail "one round: exit status $rc: $(head -c 600 "$work/err.txt")"
for ratio in Patch Uninstall; do
  grep -qE "^  $ratio +[0-9]+\\.[0-9]{3} " "$work/out.txt" || fail "one round: no ratio for $ratio: $(tail -c 600 "$work/out.txt")"
done
wineprefix="$build/wineprefix"
[ -e "$wineprefix/drive_c/quillmend-window-bench" ] && fail "one round left its sandbox"
[ -e "$wineprefix/drive_c/windows/syswow64/vcl100.bpl" ] && fail "one round left vcl100.bpl"
bash "${session[@]}" reg query 'HKLM\Software\Borland\BDS\5.0' /v RootDir /reg:32 >/dev/null 2>&1 &&
  fail "one round left the RootDir value"

quillmend_test_end
echo "window_bench: command line as it should be, and a round leaves nothing"
