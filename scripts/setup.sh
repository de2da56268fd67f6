#!/usr/bin/env bash
# Installs the Debian packages that are missing (through sudo when not root), then builds into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6test6 qt6-image-formats-plugins
  libxcb1-dev libxcb-shm0-dev libxcb-keysyms1-dev libxcb-xfixes0-dev libxcb-ewmh-dev libxcb-icccm4-dev
  libx11-dev libxext-dev libxtst-dev
  libzstd-dev zlib1g-dev libpng-dev libturbojpeg0-dev libjpeg-dev libtiff-dev libpulse-dev libcurl4-openssl-dev
  qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei
  xvfb xauth openbox xdotool wmctrl x11-utils x11-apps x11-xserver-utils xterm
  pulseaudio pulseaudio-utils sox imagemagick netpbm python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja "${launcher[@]}" >/dev/null
cmake --build build
