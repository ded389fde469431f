#!/usr/bin/env bash
# A Wine prefix of the project's own and a quiet Wine; sourced by the scripts.

# Tahoma, regular and bold, is the window's font; a new prefix of Debian's Wine
# lacks it, and Wine's own copy comes with the package fonts-wine.
quillmend_window_fonts=(tahoma.ttf tahomabd.ttf)
quillmend_wine_fonts=/usr/share/wine/fonts

quillmend_missing_fonts() {  # quillmend_missing_fonts PREFIX: prints the window's fonts PREFIX lacks
  local font found
  for font in "${quillmend_window_fonts[@]}"; do
    found=$(find "$1/drive_c/windows/Fonts" -maxdepth 1 -iname "$font" -print -quit 2>/dev/null || true)
    [ -n "$found" ] || printf '%s ' "$font"
  done
}

quillmend_add_fonts() {  # quillmend_add_fonts PREFIX FONT...: copies Wine's own FONTs into PREFIX
  local prefix="$1" font
  shift
  mkdir -p "$prefix/drive_c/windows/Fonts"
  for font in "$@"; do
    echo "Copying Wine's $font into $prefix/drive_c/windows/Fonts"
    cp "$quillmend_wine_fonts/$font" "$prefix/drive_c/windows/Fonts/"
  done
}

quillmend_use_wine_prefix() {  # quillmend_use_wine_prefix DIR: Wine runs in DIR, quietly; DIR is left as it is
  export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

quillmend_wine_prefix() {  # quillmend_wine_prefix DIR: makes DIR a Wine prefix once
  quillmend_use_wine_prefix "$1"
  # A prefix is whole once its 32-bit kernel32 and its registry are there; one
  # whose making was cut short (a full disk, an interrupted run) lacks either.
  if [ ! -f "$WINEPREFIX/system.reg" ] || [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
    echo "Making the Wine prefix $WINEPREFIX (once, about 20 s)"
    # Only the project's own prefixes come here: what an interrupted making left goes.
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1 </dev/null || true
    wineserver -w
    if [ ! -f "$WINEPREFIX/system.reg" ] || [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
      echo "Cannot make the Wine prefix $WINEPREFIX" >&2
      rm -rf "$WINEPREFIX"
      return 1
    fi
  fi
  # The window's font, and the caption buttons of Wine's own title bar.
  local font
  for font in "${quillmend_window_fonts[@]}" marlett.ttf; do
    [ -f "$WINEPREFIX/drive_c/windows/Fonts/$font" ] || cp "$quillmend_wine_fonts/$font" "$WINEPREFIX/drive_c/windows/Fonts/"
  done
  # Wine's services must be running before a test starts, or they inherit the
  # test's pipes and the test runner waits for them.
  wineserver -w
  wineserver -p >/dev/null 2>&1 || true
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

quillmend_start_xvfb() {  # sets DISPLAY to a private Xvfb unless one is given
  if quillmend_display_usable; then return 0; fi
  local n
  for n in $(seq 90 120); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    quillmend_xvfb_pid=$!
    sleep 1
    if kill -0 "$quillmend_xvfb_pid" 2>/dev/null; then
      export DISPLAY=":$n"
      return 0
    fi
  done
  echo "cannot start Xvfb" >&2
  return 1
}

quillmend_display_usable() {  # true when DISPLAY names an X server that answers
  [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

quillmend_wait_for_x_window() {  # quillmend_wait_for_x_window NAME [SECONDS]: prints the X window id once it is mapped
  local name="$1" tries=$(( ${2:-30} * 10 )) info
  while [ "$tries" -gt 0 ]; do
    info=$(xwininfo -name "$name" 2>/dev/null || true)
    if grep -q 'Map State: IsViewable' <<<"$info"; then
      awk '/Window id:/ {print $4; exit}' <<<"$info"
      return 0
    fi
    sleep 0.1
    tries=$((tries - 1))
  done
  echo "no window \"$name\" appeared" >&2
  return 1
}

quillmend_stop_wine_and_xvfb() {  # also under set -e, where a failing step would skip the rest
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  if [ -n "${quillmend_xvfb_pid:-}" ]; then kill "$quillmend_xvfb_pid" 2>/dev/null || true; fi
  return 0
}
