#!/usr/bin/env bash
# startup_bench's command line, and its refusal to touch a real installation:
# usage on --help, exit status 2 naming a wrong argument, and exit status 3
# with the registry value or the library file left as it was, in a prefix
# where RAD Studio 2007 is registered or its vcl100.bpl lies in the system
# folder. Run by CTest in the Wine tests' session.
# Usage: tests/scripts/startup_bench_test.sh BUILD_DIR STARTUP_BENCH_EXE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
bench=$2
session=("$here/../../scripts/lib/wine-session" run "$build")
# shellcheck source=tests/scripts/test-lib.sh
source "$here/test-lib.sh"
quillmend_test_begin startup-bench-test
run_bench() {  # run_bench ARGUMENT...: its exit status in $rc, its output in $work/out and $work/err
  timeout 60 bash "${session[@]}" "$bench" "$@" >"$work/out" 2>"$work/err"
  rc=$?
  tr -d '\r' <"$work/out" >"$work/out.txt"
  tr -d '\r' <"$work/err" >"$work/err.txt"
}
key='HKLM\Software\Borland\BDS\5.0'
reg() { bash "${session[@]}" reg "$@" /reg:32 >/dev/null 2>&1; }

for argument in --help -h; do
  run_bench "$argument"
  [ "$rc" -eq 0 ] || fail "$argument: exit status $rc"
  grep -q '^Usage: startup_bench' "$work/out.txt" || fail "$argument: no usage: $(head -c 300 "$work/out.txt")"
done

# name | arguments
cases=(
  "a word|bogus"
  "an option|--rounds"
  "no rounds|0"
  "a number with more behind it|12x"
  "two arguments|3 4"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name arguments <<<"$row"
  read -r -a words <<<"$arguments"
  run_bench "${words[@]}"
  [ "$rc" -eq 2 ] || fail "$name: exit status $rc, not 2: $(head -c 300 "$work/err.txt")"
  grep -q '^Usage: startup_bench' "$work/err.txt" || fail "$name: no usage on stderr"
  [ "${#words[@]}" -gt 1 ] || grep -qF -- "${words[0]}" "$work/err.txt" || fail "$name: the argument is not named"
done

# A registered installation: its RootDir value stays.
reg add "$key" /v RootDir /t REG_SZ /d 'D:\RAD Studio\5.0' /f || fail "cannot set RootDir"
run_bench 1
[ "$rc" -eq 3 ] || fail "RootDir registered: exit status $rc, not 3"
grep -q 'RootDir' "$work/err.txt" || fail "RootDir registered: the refusal does not say why: $(head -c 300 "$work/err.txt")"
bash "${session[@]}" reg query "$key" /v RootDir /reg:32 2>/dev/null | tr -d '\r' | grep -qF 'D:\RAD Studio\5.0' ||
  fail "RootDir registered: the value did not stay"
reg delete "$key" /v RootDir /f

# A library of an installation in the system folder: it stays, and no RootDir
# value is left behind.
wineprefix="$build/wineprefix"
library="$wineprefix/drive_c/windows/syswow64/vcl100.bpl"
printf 'the installation'"'"'s own\n' >"$library"
run_bench 1
[ "$rc" -eq 3 ] || fail "vcl100.bpl present: exit status $rc, not 3"
grep -q 'vcl100.bpl' "$work/err.txt" || fail "vcl100.bpl present: the refusal does not name it: $(head -c 300 "$work/err.txt")"
[ "$(cat "$library" 2>/dev/null)" = "the installation's own" ] || fail "vcl100.bpl present: the file changed"
reg query "$key" /v RootDir && fail "vcl100.bpl present: a RootDir value is left"
rm -f "$library"

# The mark of a sandbox that a cut-short run left does not vouch for the
# system folder: a real vcl100.bpl there is refused and stays, whatever
# RootDir names.
sandbox="$wineprefix/drive_c/quillmend-bench"
# name | RootDir
cases=(
  "marker left from a cut-short run + real installation|D:\RAD Studio\5.0"
  "marker left from a cut-short run naming it + real vcl100.bpl|C:\quillmend-bench"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name rootdir <<<"$row"
  mkdir -p "$sandbox"
  printf 'A generated RAD Studio 2007 installation for trying Quillmend.\r\n' >"$sandbox/quillmend-sandbox.txt"
  printf 'the installation'"'"'s own\n' >"$library"
  reg add "$key" /v RootDir /t REG_SZ /d "$rootdir" /f || fail "$name: cannot set RootDir"
  run_bench 1
  [ "$rc" -eq 3 ] || fail "$name: exit status $rc, not 3"
  [ "$(cat "$library" 2>/dev/null)" = "the installation's own" ] || fail "$name: vcl100.bpl changed or is gone"
  bash "${session[@]}" reg query "$key" /v RootDir /reg:32 2>/dev/null | tr -d '\r' | grep -qF "$rootdir" ||
    fail "$name: the RootDir value did not stay"
  reg delete "$key" /v RootDir /f
  rm -f "$library"
  rm -rf "$sandbox"
done

quillmend_test_end
echo "startup_bench: command line and refusals as they should be"
