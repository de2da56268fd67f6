#!/usr/bin/env bash
# Installs the Debian packages that are missing (through sudo when not root), then builds into build/.
# Without arguments: what building and running the program need. With --tests: also the tools the
# tests and benchmarks use, and the build includes them. A folder and CMake options after that build
# into that folder instead, configured with those options.
set -euo pipefail
cd "$(dirname "$0")/.."

with_tests=no
[ "${1:-}" = "--tests" ] && with_tests=yes && shift
build=${1:-build}
[ $# -gt 0 ] && shift

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins qt6-translations-l10n
  libxcb1-dev libxcb-shm0-dev libxcb-damage0-dev libxcb-keysyms1-dev libxcb-xfixes0-dev libxcb-ewmh-dev libxcb-icccm4-dev
  libx11-dev libxext-dev libxtst-dev
  libzstd-dev zlib1g-dev libpng-dev libturbojpeg0-dev libjpeg-dev libtiff-dev libpulse-dev libcurl4-openssl-dev
  fonts-wqy-microhei xdg-utils
)
test_packages=(
  libqt6test6 libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openbox xdotool wmctrl x11-utils x11-apps x11-xserver-utils xterm
  pulseaudio pulseaudio-utils sox imagemagick netpbm python3
)
[ "$with_tests" = yes ] && packages+=("${test_packages[@]}")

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

options=()
command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ "$with_tests" = yes ]; then
  options+=(-DVORNAKEL_TESTS=ON)
elif [ ! -f "$build/CMakeCache.txt" ]; then
  # A build that already has the tests keeps them.
  options+=(-DVORNAKEL_TESTS=OFF)
fi
cmake -S . -B "$build" -G Ninja "${options[@]}" "$@" >/dev/null
cmake --build "$build"
