#!/usr/bin/env bash
# Installs what building and testing Kestrava needs on a Debian 12 machine. Safe to run again: it only
# installs what is missing. Needs root (or sudo) for apt-get.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

packages=(
  cmake make ninja-build g++-mingw-w64-i686 mingw-w64-tools
  wine wine32:i386
  libxinerama1:i386 libxrandr2:i386 libxrender1:i386 libxfixes3:i386 libxi6:i386 libxcursor1:i386
  libxcomposite1:i386 libxxf86vm1:i386
  xvfb xdotool x11-utils x11-xserver-utils imagemagick xclip sqlite3 googletest tcl
  dpkg-dev gcc make xz-utils libx11-dev libxtst-dev
  clang libclang-rt-14-dev llvm lld python3 xserver-xephyr openbox wmctrl trayer
)

missing=()
have_i386=$(dpkg --print-foreign-architectures | grep -c '^i386$' || true)
if [ "$have_i386" -eq 0 ]; then
  $SUDO dpkg --add-architecture i386
  missing=("${packages[@]}")
else
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
fi

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
