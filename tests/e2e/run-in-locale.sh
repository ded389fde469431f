#!/usr/bin/env bash
# Runs a Wine test program in a Unix locale, from which Wine takes the ANSI
# code page of every program it starts (ja_JP.UTF-8 gives 932, C.UTF-8 1252)
# and the character set of the file names it makes on the Unix side. A
# locale the machine has not compiled is compiled into the build folder
# (localedef, LOCPATH); where that cannot be done, the test is skipped (77).
#
#   run-in-locale.sh BUILD_DIR LOCALE PROGRAM [ARGUMENT...]
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: run-in-locale.sh BUILD_DIR LOCALE PROGRAM [ARGUMENT...]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
wanted=$2
shift 2

normalised() { tr '[:upper:]' '[:lower:]' | sed 's/utf-8/utf8/'; }
if ! locale -a 2>/dev/null | normalised | grep -qx "$(echo "$wanted" | normalised)"; then
  locales="$build/locale"
  if [ ! -d "$locales/$wanted" ]; then
    language=${wanted%%.*}
    charset=${wanted#*.}
    mkdir -p "$locales"
    if ! localedef -i "$language" -f "$charset" "$locales/$wanted" >/dev/null 2>&1; then
      echo "The locale $wanted is not available on this machine and cannot be compiled: skipped." >&2
      exit 77
    fi
  fi
  export LOCPATH="$locales"
fi
export LC_ALL="$wanted" LANG="$wanted"
exec bash "$here/../../scripts/lib/wine-session" run "$build" "$@"
