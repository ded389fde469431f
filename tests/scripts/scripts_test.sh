#!/usr/bin/env bash
# The scripts as a user meets them: usage on --help, an error with the usage on
# an unknown argument; the package check as root, through sudo and with
# neither; the check for the window's font in a Wine prefix and its remedy.
# Build tools, Wine and package managers are stand-ins here, so a script that
# ignored its arguments would stop at once instead of doing a full run.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tests/scripts/test-lib.sh
source "$root/tests/scripts/test-lib.sh"
quillmend_test_begin scripts-test

stand_in() {  # stand_in DIR NAME BODY: an executable NAME in DIR running BODY
  mkdir -p "$1"
  printf '#!/bin/sh\n%s\n' "$3" >"$1/$2"
  chmod +x "$1/$2"
}

# --- usage ---
tools="$work/tools"
for tool in cmake ctest cpack wine wineserver wineboot Xvfb apt-get sudo git clang-format convert shellcheck \
  osslsigncode openssl; do
  stand_in "$tools" "$tool" "echo \"$tool called\" >&2; exit 99"
done
stand_in "$tools" dpkg-query "echo 'install ok installed'"

scripts=(.ci/run scripts/test scripts/run scripts/screenshot scripts/check-format scripts/check-reproducible
  scripts/make-icon scripts/sign scripts/fill-load-config-directory scripts/lib/wine-session scripts/lib/pe-checksum)
for script in "${scripts[@]}"; do
  out=$(PATH="$tools:$PATH" timeout 60 "$root/$script" --help 2>"$work/err")
  rc=$?
  [ "$rc" -eq 0 ] || fail "$script --help exits $rc: $(head -c 300 "$work/err")"
  grep -q "^Usage: $script" <<<"$out" || fail "$script --help prints no usage: $out"
  [ -s "$work/err" ] && fail "$script --help writes to stderr: $(head -c 300 "$work/err")"

  out=$(PATH="$tools:$PATH" timeout 60 "$root/$script" --no-such-option 2>"$work/err")
  rc=$?
  [ "$rc" -eq 2 ] || fail "$script --no-such-option exits $rc, not 2: $(head -c 300 "$work/err")"
  grep -q "^Usage: $script" "$work/err" || fail "$script --no-such-option shows no usage on stderr"
  grep -qF -- "--no-such-option" "$work/err" || fail "$script --no-such-option does not name the argument"
  [ -z "$out" ] || fail "$script --no-such-option writes to stdout: $out"
done

# --- missing packages ---
# name | user id | sudo at hand | exit code | in the log of commands run | on stderr
cases=(
  "as root|0|no|0|sh -c dpkg --add-architecture i386 && apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends wine32:i386 xvfb|"
  "through sudo|1000|yes|0|sudo sh -c dpkg --add-architecture i386 && apt-get update|"
  "neither root nor sudo|1000|no|1||su -c 'dpkg --add-architecture i386 && apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends wine32:i386 xvfb'"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name uid has_sudo want_rc want_log want_err <<<"$row"
  bin="$work/packages-$uid-$has_sudo"
  log="$bin.log"
  : >"$log"
  # shellcheck disable=SC2016 # the stand-in's own $3
  stand_in "$bin" dpkg-query 'case "$3" in xvfb|wine32:i386) exit 1 ;; *) echo "install ok installed" ;; esac'
  stand_in "$bin" dpkg 'echo "dpkg $*" >>'"$log"
  stand_in "$bin" apt-get 'echo "apt-get $*" >>'"$log"
  stand_in "$bin" id "echo $uid"
  stand_in "$bin" sh 'echo "sh $*" >>'"$log"'; exec /bin/sh "$@"'
  ln -sf "$(command -v grep)" "$bin/grep"
  if [ "$has_sudo" = yes ]; then
    stand_in "$bin" sudo 'echo "sudo $*" >>'"$log"'; exec "$@"'
  fi
  PATH="$bin" /bin/bash -c 'source "$1/scripts/lib/install-packages.sh"; quillmend_install_packages' _ "$root" \
    >"$work/out" 2>"$work/err"
  rc=$?
  [ "$rc" -eq "$want_rc" ] || fail "packages, $name: exit code $rc, not $want_rc: $(cat "$work/err")"
  grep -q "^Missing Debian packages: wine32:i386 xvfb$" "$work/out" ||
    fail "packages, $name: the missing packages are not named: $(cat "$work/out")"
  if [ -n "$want_log" ]; then
    grep -qF "$want_log" "$log" || fail "packages, $name: not run: $want_log; ran: $(cat "$log")"
  else
    grep -q 'apt-get' "$log" && fail "packages, $name: apt-get ran: $(cat "$log")"
  fi
  if [ -n "$want_err" ]; then
    grep -qF "$want_err" "$work/err" || fail "packages, $name: stderr lacks: $want_err; has: $(cat "$work/err")"
  fi
done

# --- the window's font in a Wine prefix ---
source "$root/scripts/lib/wine-env.sh"
quillmend_wine_fonts="$work/wine-fonts"
mkdir -p "$quillmend_wine_fonts"
echo regular >"$quillmend_wine_fonts/tahoma.ttf"
echo bold >"$quillmend_wine_fonts/tahomabd.ttf"
# name | files in the prefix's Fonts folder | missing
cases=(
  "no Fonts folder|-|tahoma.ttf tahomabd.ttf "
  "an empty Fonts folder||tahoma.ttf tahomabd.ttf "
  "regular only|tahoma.ttf|tahomabd.ttf "
  "both, in capitals as Windows writes them|TAHOMA.TTF TAHOMABD.TTF|"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name files want <<<"$row"
  prefix="$work/prefix-${name// /-}"
  if [ "$files" != "-" ]; then
    mkdir -p "$prefix/drive_c/windows/Fonts"
    for f in $files; do echo font >"$prefix/drive_c/windows/Fonts/$f"; done
  fi
  got=$(quillmend_missing_fonts "$prefix")
  [ "$got" = "$want" ] || fail "fonts, $name: missing \"$got\", not \"$want\""
  # shellcheck disable=SC2086 # one font name a word
  quillmend_add_fonts "$prefix" $got >/dev/null
  got=$(quillmend_missing_fonts "$prefix")
  [ -z "$got" ] || fail "fonts, $name: still missing \"$got\" once added"
done
cmp -s "$quillmend_wine_fonts/tahomabd.ttf" "$work/prefix-regular-only/drive_c/windows/Fonts/tahomabd.ttf" ||
  fail "fonts: the bold face added is not Wine's own"

quillmend_test_end
echo "scripts: all checks passed"
