#!/usr/bin/env bash
# Times the picture format converter against scrot, maim, flameshot and ImageMagick on a
# 1920x1080 desktop grabbed from a private X server, once with a flat wallpaper and once with a
# photo-like one, each of our conversions timed in turn with a peer's and their ratio taken pair by
# pair. Usage: bench/formats/run.sh [build-dir] [runs] [scenes (default: "flat photo")]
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

# Wall time of one run of a command line, in microseconds.
run_us() {
  local start end
  start=$(date +%s%N)
  eval "$1" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 ))
}

# Times two command lines in turn, A B A B ..., $runs times each after a warm-up, so that both see
# the same load on a busy machine. Prints their median wall times, the ratio A/B pair by pair
# (min / median / max) and the bytes each wrote.
pair() { # label, A's output file, A's command line, B's output file, B's command line
  local label="$1" out_a="$2" cmd_a="$3" out_b="$4" cmd_b="$5"
  rm -f "$out_a" "$out_b"
  eval "$cmd_a" >/dev/null 2>&1 && eval "$cmd_b" >/dev/null 2>&1 || { printf '%-40s failed\n' "$label"; return; }
  local rows=""
  for _ in $(seq "$runs"); do
    rows+="$(run_us "$cmd_a") $(run_us "$cmd_b")"$'\n'
  done
  local bytes_a bytes_b
  bytes_a=$(stat -c %s "$out_a"); bytes_b=$(stat -c %s "$out_b")
  printf '%s' "$rows" | awk -v label="$label" -v ba="$bytes_a" -v bb="$bytes_b" '
    function median(v, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    NF == 2 { n++; a[n] = $1; b[n] = $2; r[n] = $1 / $2 }
    END {
      ma = median(a, n) / 1000; mb = median(b, n) / 1000; mr = median(r, n)
      lo = r[1]; hi = r[n]
      printf "%-40s %8.1f %8.1f   %.2f / %.2f / %.2f %10d %10d %6.2f\n", label, ma, mb, lo, mr, hi, ba, bb, ba / bb
    }'
}

cd "$work"
bmp="$work/desktop.bmp"
ours() { echo "$convert_bmp $1 $bmp $2"; }
for scene in $scenes; do
  set_wallpaper "$scene"
  import -window root -depth 8 -type TrueColor "bmp3:$bmp"
  [ -n "${KEEP_DESKTOP_BMP:-}" ] && cp "$bmp" "$KEEP_DESKTOP_BMP-$scene.bmp"
  echo "1920x1080, $scene desktop; ours against a peer, $runs runs each in turn"
  printf '%-40s %8s %8s   %-18s %10s %10s %6s\n' "A against B" "A ms" "B ms" "A/B min/med/max" "A bytes" "B bytes" "A/B"
  pair "PNG: ours / scrot (grab + PNG)" ours.png "$(ours png ours.png)" scrot.png "scrot -o scrot.png"
  command -v maim >/dev/null && pair "PNG: ours / maim (grab + PNG)" ours.png "$(ours png ours.png)" maim.png "maim maim.png"
  command -v flameshot >/dev/null &&
    pair "PNG: ours / flameshot full (grab + PNG)" ours.png "$(ours png ours.png)" flameshot.png "flameshot full -p $work/flameshot.png"
  pair "PNG: ours / convert BMP->PNG" ours.png "$(ours png ours.png)" im.png "/usr/bin/convert $bmp im.png"
  pair "JPEG q75: ours / scrot -q 75" ours.jpg "$(ours jpg ours.jpg)" scrot.jpg "scrot -q 75 -o scrot.jpg"
  pair "JPEG q75: ours / convert -quality 75" ours.jpg "$(ours jpg ours.jpg)" im.jpg "/usr/bin/convert $bmp -quality 75 im.jpg"
  pair "TIFF: ours / scrot (grab + TIFF)" ours.tiff "$(ours tiff ours.tiff)" scrot.tiff "scrot -o scrot.tiff"
  pair "TIFF: ours / convert BMP->TIFF" ours.tiff "$(ours tiff ours.tiff)" im.tiff "/usr/bin/convert $bmp im.tiff"
  pair "TIFF: ours / convert deflate+predictor" ours.tiff "$(ours tiff ours.tiff)" im-zip.tiff \
    "/usr/bin/convert $bmp -compress zip -define tiff:predictor=2 im-zip.tiff"
  echo
done
