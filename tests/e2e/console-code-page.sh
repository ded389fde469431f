#!/usr/bin/env bash
# quillmend-cli.exe's redirected lines in the code page their reader decodes
# them with: the console's output code page where the program has a console
# ("chcp 65001" gives UTF-8, 850 the OEM code page PowerShell expects), the
# ANSI code page where it has none; the JSON is UTF-8 whatever the console
# says. A console program under Wine has a console only on a terminal, so
# the runs with one go through a pseudo-terminal (script).
#
#   console-code-page.sh BUILD_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: console-code-page.sh BUILD_DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
# shellcheck source=scripts/lib/wine-env.sh
source "$here/../../scripts/lib/wine-env.sh"
quillmend_use_wine_prefix "$build/wineprefix"
# Wine takes the ANSI code page (1252) and the Unix side's names from the locale.
export LC_ALL=C.UTF-8 LANG=C.UTF-8

exe=$(winepath -w "$build/cli/quillmend-cli.exe" 2>/dev/null)
work=$(mktemp -d "$build/console-code-page.XXXXXX")
folder="$WINEPREFIX/drive_c/quillmend-code-page"
trap 'rm -rf "$work" "$folder"' EXIT
# status needs no more than the library folder: every target is "missing".
mkdir -p "$folder/Stüdio/Lib"
root='C:\quillmend-code-page\Stüdio'
out=$(winepath -w "$work" 2>/dev/null)

failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# run CHCP ARGUMENTS...: quillmend-cli with both streams redirected, in a
# console whose output code page is CHCP ("none": no console at all).
run() {
  local chcp=$1 code=0
  shift
  rm -f "$work/out.txt" "$work/err.txt"
  if [ "$chcp" = none ]; then
    wine "$exe" "$@" >"$work/out.txt" 2>"$work/err.txt" </dev/null || code=$?
  else
    timeout 120 script -eqc "wine cmd /c 'chcp $chcp >nul & $exe $* > $out\\out.txt 2> $out\\err.txt'" /dev/null \
      </dev/null >/dev/null || code=$?
  fi
  echo "$code"
}

# The cases: the console's code page and how it spells ü.
while read -r chcp u; do
  u=$(printf '%b' "$u")
  code=$(run "$chcp" status "--root=$root")
  [ "$code" = 4 ] || fail "$chcp: status exited $code, not 4"
  expected=$(printf '"C:\\quillmend-code-page\\St%sdio\\lib\\Controls.dcu": missing\r' "$u")
  [ "$(head -n 1 "$work/out.txt")" = "$expected" ] ||
    fail "$chcp: the first line is $(head -n 1 "$work/out.txt" | od -An -c | tr -s ' ' | head -c 200)"

  code=$(run "$chcp" patch "--root=$root\\x")
  [ "$code" = 3 ] || fail "$chcp: patch on a folder without Lib exited $code, not 3"
  expected=$(printf -- '--root=C:\\quillmend-code-page\\St%sdio\\x is no RAD Studio 2007 root folder' "$u")
  grep -qF -- "$expected" "$work/err.txt" ||
    fail "$chcp: the error is $(od -An -c "$work/err.txt" | tr -s ' ' | head -c 200)"

  code=$(run "$chcp" status --json "--root=$root")
  [ "$code" = 4 ] || fail "$chcp: status --json exited $code, not 4"
  # Parsed as UTF-8 and checked against the published schema.
  /usr/bin/python3 "$here/../support/validate_json.py" "$here/../../cli/quillmend-cli.schema.json" "$work/out.txt" \
    >"$work/valid.txt" 2>&1 || fail "$chcp: the JSON is no valid document: $(cat "$work/valid.txt")"
  path=$(/usr/bin/python3 -c 'import json, sys; print(json.load(open(sys.argv[1], encoding="utf-8"))["targets"][0]["path"])' \
    "$work/out.txt" 2>&1) || true
  [ "$path" = 'C:\quillmend-code-page\Stüdio\lib\Controls.dcu' ] ||
    fail "$chcp: the JSON's first path is $path"
done <<'CASES'
65001 \xc3\xbc
850 \x81
none \xfc
CASES

[ "$failures" -eq 0 ] || exit 1
echo "quillmend-cli's redirected text is in the console's code page, or the ANSI one without a console"
