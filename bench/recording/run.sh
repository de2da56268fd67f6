#!/usr/bin/env bash
# Side by side: our recorder and ffmpeg's x11grab (libx264rgb lossless, qtrle) on the same scripted
# 30-second desktop activity under a private Xvfb at 1920x1080. Needs ffmpeg (installed by hand,
# not by scripts/setup.sh) and a build in build/. Prints one line per recorder.
set -euo pipefail
cd "$(dirname "$0")/../.."
SECONDS_TO_RECORD=${SECONDS_TO_RECORD:-30}
bench=build/bench/recording/recording_bench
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
    END { span = last - first; printf "frames=%d seconds=%.2f fps=%.1f longest_gap_ms=%.0f", n, span, (n - 1) / span, max }'
}

run_ffmpeg() {
  local name=$1 out=$2; shift 2
  local x0; x0=$(xcpu)
  activity "$SECONDS_TO_RECORD" & local act=$!
  sleep 1.5
  /usr/bin/time -f "%U %S" -o "$work/$name.time" ffmpeg -v error -y -f x11grab -framerate 60 -video_size 1920x1080 \
    -draw_mouse 0 -i "$DISPLAY" -t "$SECONDS_TO_RECORD" "$@" "$out"
  wait "$act"
  local cpu; cpu=$(awk '{ print $1 + $2 }' "$work/$name.time")
  echo "$name $(ffmpeg_figures "$out") cpu=$cpu bytes=$(stat -c %s "$out") xserver_cpu=$(echo "$(xcpu) - $x0" | bc)"
}

run_ours() {
  local x0; x0=$(xcpu)
  activity "$SECONDS_TO_RECORD" & local act=$!
  sleep 1.5
  local line; line=$("$bench" "$work/ours.exe" "$SECONDS_TO_RECORD")
  wait "$act"
  echo "vornakel $line xserver_cpu=$(echo "$(xcpu) - $x0" | bc)"
}

run_ours
run_ffmpeg libx264rgb "$work/x264rgb.mkv" -c:v libx264rgb -qp 0 -preset ultrafast
run_ffmpeg qtrle "$work/qtrle.mov" -c:v qtrle
