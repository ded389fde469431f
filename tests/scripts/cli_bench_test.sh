#!/usr/bin/env bash
# cli_bench's command line: usage on stdout for --help, exit status 2 with the
# usage on stderr naming a wrong argument, and nothing written to the
# temporary folder meanwhile; a run of one round measures every command and
# removes every file it wrote. Run by CTest in the Wine tests' session.
# Usage: tests/scripts/cli_bench_test.sh BUILD_DIR CLI_BENCH_EXE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
bench=$2
session=("$here/../../scripts/lib/wine-session" run "$build")
# shellcheck source=tests/scripts/test-lib.sh
source "$here/test-lib.sh"
quillmend_test_begin cli-bench-test
run_bench() {  # run_bench ARGUMENT...: its exit status in $rc, its output in $work/out.txt and $work/err.txt
  timeout 60 bash "${session[@]}" "$bench" "$@" >"$work/out" 2>"$work/err"
  rc=$?
  tr -d '\r' <"$work/out" >"$work/out.txt"
  tr -d '\r' <"$work/err" >"$work/err.txt"
}
# Where a measuring run would write its installation.
installations() { find "$build/wineprefix/drive_c/users" -maxdepth 5 -name 'quillmend-cli-bench.*' 2>/dev/null; }
before=$(installations)

for argument in --help -h; do
  run_bench "$argument"
  [ "$rc" -eq 0 ] || fail "$argument: exit status $rc"
  grep -q '^Usage: cli_bench \[ROUNDS\]' "$work/out.txt" || fail "$argument: no usage: $(head -c 300 "$work/out.txt")"
done

# name | arguments
cases=(
  "a word|bogus"
  "an option|--rounds"
  "no rounds|0"
  "too many rounds|1001"
  "a number with more behind it|12x"
  "two arguments|3 4"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name arguments <<<"$row"
  read -r -a words <<<"$arguments"
  run_bench "${words[@]}"
  [ "$rc" -eq 2 ] || fail "$name: exit status $rc, not 2: $(head -c 300 "$work/err.txt")"
  grep -q '^Usage: cli_bench' "$work/err.txt" || fail "$name: no usage on stderr"
  [ -s "$work/out.txt" ] && fail "$name: output on stdout: $(head -c 300 "$work/out.txt")"
  [ "${#words[@]}" -gt 1 ] || grep -qF -- "unknown argument: ${words[0]}" "$work/err.txt" || fail "$name: the argument is not named"
done
[ "$(installations)" = "$before" ] || fail "a folder of an installation was written: $(installations)"

# One measured round: 0 or 1 (a goal missed on a busy machine), never "could
# not measure", each judged ratio and the start printed, and nothing left.
run_bench 1
[ "$rc" -eq 0 ] || [ "$rc" -eq 1 ] || fail "one round: exit status $rc: $(head -c 600 "$work/err.txt")"
for ratio in start patch status uninstall; do
  grep -qE "^  $ratio +[0-9]+\.[0-9]{3} " "$work/out.txt" || fail "one round: no ratio for $ratio: $(tail -c 600 "$work/out.txt")"
done
[ "$(installations)" = "$before" ] || fail "one round left its installation: $(installations)"

quillmend_test_end
echo "cli_bench: command line as it should be"
