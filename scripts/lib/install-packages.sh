#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Quillmend
# need, when any of them is missing: as root directly, otherwise through sudo;
# with neither, it names the packages and the one command that installs them.
# Sourced by scripts/test and scripts/run.

quillmend_packages=(
  cmake ninja-build g++ googletest libgtest-dev git clang-format zip unzip
  g++-mingw-w64-i686 mingw-w64-i686-dev binutils-mingw-w64-i686
  wine wine32:i386 wine64 fonts-wine
  xvfb xauth x11-apps x11-utils imagemagick icoutils
  shellcheck osslsigncode openssl
  qemu-user g++-multilib locales
  ansible-core ansible ansible-lint
  nlohmann-json3-dev python3-jsonschema
)

quillmend_install_packages() {
  local missing=() pkg
  for pkg in "${quillmend_packages[@]}"; do
    dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local commands=()
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    commands+=("dpkg --add-architecture i386")
  fi
  commands+=("apt-get update" "DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}")
  local script
  script=$(printf '%s && ' "${commands[@]}")
  script=${script% && }

  echo "Missing Debian packages: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing them"
    sh -c "$script" </dev/null && return 0
  elif command -v sudo >/dev/null 2>&1; then
    echo "Installing them through sudo"
    sudo sh -c "$script" </dev/null && return 0
  fi
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing them failed; this is the command:" >&2
    echo "  $script" >&2
  else
    echo "Installing them needs root, and there is no sudo here (or it refused); this one command does it:" >&2
    echo "  su -c '$script'" >&2
  fi
  exit 1
}
