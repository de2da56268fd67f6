#!/usr/bin/env bash
# Times the picture format converter against scrot, maim, flameshot and ImageMagick on a
# 1920x1080 desktop grabbed from a private X server, once with a flat wallpaper and once with a
# photo-like one. Usage: bench/formats/run.sh [build-dir] [runs] [scenes (default: "flat photo")]
# KEEP_DESKTOP_BMP=prefix keeps a copy of each grabbed desktop picture as prefix-<scene>.bmp.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-7}"
scenes="${3:-flat photo}"
convert_bmp="$build/bench/formats/convert_bmp"
[ -x "$convert_bmp" ] || { echo "build first: $convert_bmp is missing" >&2; exit 1; }

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private X server with a desktop: gradient background, a window manager and a few windows.
display=90
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 & pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
export HOME="$work" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
openbox >/dev/null 2>&1 & pids+=($!)
if command -v xterm >/dev/null; then
  xterm -geometry 110x45+40+40 -fa 'DejaVu Sans Mono' -fs 10 -hold -e ls -l /usr/bin >/dev/null 2>&1 & pids+=($!)
  xterm -geometry 90x30+980+420 -hold -e sh -c 'cat /usr/share/common-licenses/GPL-3' >/dev/null 2>&1 & pids+=($!)
fi
xclock -geometry 220x220+1600+60 >/dev/null 2>&1 & pids+=($!)
xcalc -geometry +1250+60 >/dev/null 2>&1 & pids+=($!)
xlogo -geometry 200x200+760+760 >/dev/null 2>&1 & pids+=($!)
xeyes -geometry 200x120+1000+100 >/dev/null 2>&1 & pids+=($!)
sleep 2

# Sets the wallpaper of a scene: a gradient (flat) or a blurred plasma fractal from a fixed seed,
# which compresses about like a photo (photo).
set_wallpaper() {
  case "$1" in
    flat) /usr/bin/convert -size 1920x1080 gradient:'#1d3b6a'-'#7fa6c9' "$work/wallpaper.png" ;;
    photo) /usr/bin/convert -size 1920x1080 -seed 7 plasma:fractal -blur 0x1 "$work/wallpaper.png" ;;
    *) echo "unknown scene: $1" >&2; exit 1 ;;
  esac
  display -window root "$work/wallpaper.png" >/dev/null 2>&1 || true
  sleep 1
}

# Median wall time of a command in milliseconds over $runs runs after one warm-up.
median_ms() {
  "$@" >/dev/null 2>&1 || { echo "n/a"; return; }
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.1f", t[int((NR + 1) / 2)] / 1000 }'
}

row() { # label, output file, command...
  local label="$1" out="$2"; shift 2
  rm -f "$out"
  local ms; ms=$(median_ms "$@")
  local bytes="n/a"; [ -f "$out" ] && bytes=$(stat -c %s "$out")
  printf '%-34s %10s %12s\n' "$label" "$ms" "$bytes"
}

cd "$work"
bmp="$work/desktop.bmp"
for scene in $scenes; do
  set_wallpaper "$scene"
  import -window root -depth 8 -type TrueColor "bmp3:$bmp"
  [ -n "${KEEP_DESKTOP_BMP:-}" ] && cp "$bmp" "$KEEP_DESKTOP_BMP-$scene.bmp"
  printf '%-34s %10s %12s\n' "tool (1920x1080, $scene desktop)" "median ms" "bytes"
  row "ours: convert_bmp png" ours.png "$convert_bmp" png "$bmp" ours.png
  row "scrot (grab + PNG)" scrot.png scrot -o scrot.png
  row "maim (grab + PNG)" maim.png maim maim.png
  if command -v flameshot >/dev/null; then
    row "flameshot full (grab + PNG)" flameshot.png flameshot full -p "$work/flameshot.png"
  else
    echo "flameshot: not installed"
  fi
  row "ImageMagick convert BMP->PNG" im.png /usr/bin/convert "$bmp" im.png
  row "ours: convert_bmp jpg (q75)" ours.jpg "$convert_bmp" jpg "$bmp" ours.jpg
  row "ImageMagick convert BMP->JPEG q75" im.jpg /usr/bin/convert "$bmp" -quality 75 im.jpg
  row "scrot JPEG q75 (grab + JPEG)" scrot.jpg scrot -q 75 -o scrot.jpg
  row "ours: convert_bmp tiff" ours.tiff "$convert_bmp" tiff "$bmp" ours.tiff
  row "scrot TIFF (grab + TIFF)" scrot.tiff scrot -o scrot.tiff
  row "ImageMagick convert BMP->TIFF" im.tiff /usr/bin/convert "$bmp" im.tiff
  echo
done
