#!/usr/bin/env bash
# Side by side: our recorder and ffmpeg's x11grab (libx264rgb lossless, 60 fps) under a private
# Xvfb at 1920x1080 with openbox, on two scenes: a still screen for a minute and a scripted
# 30-second desktop activity. Needs a build in build/ (BENCH=path picks another recording_bench);
# installs ffmpeg when it is missing. Prints one line per recorder and scene.
set -euo pipefail
cd "$(dirname "$0")/../.."
STILL_SECONDS=${STILL_SECONDS:-60}
ACTIVITY_SECONDS=${ACTIVITY_SECONDS:-30}
SCENES=${SCENES:-"still activity"}
bench=$(realpath "${BENCH:-build/bench/recording/recording_bench}")
if ! command -v ffmpeg >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update >/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends ffmpeg >/dev/null
fi
work=$(mktemp -d /tmp/vornakel-recbench-XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

# Private X server with a window manager.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1920x1080x24 -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 & xpid=$!; pids+=($xpid)
read -r -u "$fd" number; export DISPLAY=":$number"
openbox > "$work/openbox.log" 2>&1 & pids+=($!)
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; do sleep 0.1; done

# X server CPU seconds so far (user + system).
xcpu() { awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$xpid/stat"; }

# A still desktop: a background, two windows that show text, the pointer at rest.
still() {
  local seconds=$1
  xsetroot -solid '#305080'
  xterm -geometry 110x45+10+10 -e sh -c 'seq 1 40; exec sleep 1000' 2>/dev/null & local a=$!
  xterm -geometry 80x24+1000+300 -e sh -c 'echo still; exec sleep 1000' 2>/dev/null & local b=$!
  xdotool mousemove 1500 900
  sleep "$seconds"
  kill "$a" "$b" 2>/dev/null || true; wait "$a" "$b" 2>/dev/null || true
}

# The activity: one xterm scrolls new text every 50 ms, the pointer moves 40 times a second, and
# every 3 s the second xterm is moved and typed into. From 12 s to 18 s the background changes
# colour 10 times a second, so that FrameBuffer fills and is flushed whole at least once.
activity() {
  local seconds=$1
  xterm -geometry 110x45+10+10 -e sh -c 'i=0; while :; do i=$((i+1)); echo "line $i $(date +%T.%N) the quick brown fox jumps over the lazy dog"; sleep 0.05; done' 2>/dev/null & local scroller=$!
  xterm -geometry 80x24+1000+300 -title typed 2>/dev/null & local typed=$!
  sleep 1
  local window; window=$(xdotool search --sync --name '^typed$' | head -1)
  local start; start=$(date +%s)
  local end=$(( start + seconds )) step=0
  while [ "$(date +%s)" -lt "$end" ]; do
    xdotool mousemove $(( 200 + (step * 37) % 1500 )) $(( 150 + (step * 23) % 800 ))
    if (( step % 120 == 0 )); then
      xdotool windowmove "$window" $(( 900 + (step / 120 % 5) * 40 )) $(( 250 + (step / 120 % 4) * 50 )) \
        windowactivate "$window" type --delay 5 "echo typed $step"
      xdotool key Return
    fi
    local now; now=$(date +%s)
    if (( now - start >= 12 && now - start < 18 && step % 4 == 0 )); then
      xsetroot -solid "$( (( step % 8 == 0 )) && echo '#305080' || echo '#806030')"
    fi
    step=$((step + 1)); sleep 0.025
  done
  kill "$scroller" "$typed" 2>/dev/null || true; wait "$scroller" "$typed" 2>/dev/null || true
}

# ffmpeg figures: stored frames, fps, longest gap between packet times (ms).
ffmpeg_figures() {
  ffprobe -v error -select_streams v -show_entries packet=pts_time -of csv=p=0 "$1" | sort -g | awk '
    NR == 1 { first = $1 } NR > 1 { gap = ($1 - last) * 1000; if (gap > max) max = gap } { last = $1; n++ }
    END { span = last - first; printf "frames=%d fps=%.1f longest_gap_ms=%.0f", n, (n - 1) / span, max }'
}

# CPU seconds and peak resident megabytes from /usr/bin/time's "%U %S %M".
usage() { awk '{ printf "cpu=%.2f peak_rss_mb=%.0f", $1 + $2, $3 / 1024 }' "$1"; }

bytes_per_minute() { echo "bytes_per_min=$(( $1 * 60 / $2 ))"; }

run_ffmpeg() {
  local scene=$1 seconds=$2 out="$work/x264rgb.mkv"
  "$scene" $(( seconds + 3 )) & local act=$!
  sleep 1.5
  local x0; x0=$(xcpu)
  /usr/bin/time -f "%U %S %M" -o "$work/ffmpeg.time" ffmpeg -v error -y -f x11grab -framerate 60 \
    -video_size 1920x1080 -draw_mouse 0 -i "$DISPLAY" -t "$seconds" -c:v libx264rgb -qp 0 -preset ultrafast "$out"
  local x1; x1=$(xcpu)
  wait "$act"
  echo "$scene ffmpeg-libx264rgb $(ffmpeg_figures "$out") $(usage "$work/ffmpeg.time")" \
    "xserver_cpu=$(echo "$x1 - $x0" | bc) $(bytes_per_minute "$(stat -c %s "$out")" "$seconds")"
}

run_ours() {
  local scene=$1 seconds=$2
  "$scene" $(( seconds + 3 )) & local act=$!
  sleep 1.5
  local x0; x0=$(xcpu)
  local line; line=$(/usr/bin/time -f "%U %S %M" -o "$work/ours.time" "$bench" "$work/ours.exe" "$seconds" | sed "s/ cpu=[0-9.]*//; s/ peak_rss_mb=[0-9.]*//")
  local x1; x1=$(xcpu)
  wait "$act"
  echo "$scene vornakel $line $(usage "$work/ours.time") xserver_cpu=$(echo "$x1 - $x0" | bc)" \
    "$(bytes_per_minute "$(stat -c %s "$work/ours.exe")" "$seconds")"
}

for scene in $SCENES; do
  seconds=$STILL_SECONDS
  [ "$scene" = activity ] && seconds=$ACTIVITY_SECONDS
  run_ours "$scene" "$seconds"
  run_ffmpeg "$scene" "$seconds"
done
