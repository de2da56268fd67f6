#!/usr/bin/env bash
# F10's work next to scrot and maim, and the snapshot benchmark, on a private Xvfb (1920x1080x24)
# with openbox, a plasma wallpaper and an xlogo window.
# Usage: bench/capture/run.sh BUILD_DIR [RUNS [OTHER_DIR]]
# OTHER_DIR may hold capture_f10 and snapshot_bench of another build (say, before a change): they
# then run in the same rounds, side by side.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath "$1"); runs=${2:-10}; other=${3:+$(realpath "$3")}
work=$(mktemp -d); trap 'kill $wm $x 2>/dev/null; rm -rf "$work"' EXIT
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 & x=$!
until [ -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=:$(head -1 "$work/display") TMPDIR="$work" XDG_RUNTIME_DIR="$work"
chmod 700 "$work"
openbox >/dev/null 2>&1 & wm=$!
/usr/bin/convert -size 1920x1080 -seed 5 plasma:fractal "$work/bg.png"; display -window root "$work/bg.png" || true
xlogo -geometry 400x300+200+150 & sleep 1
mkdir -p "$work/program" "$work/shots" "$work/other-program" "$work/other-shots"

echo "== whole processes, alternating ($runs rounds after a warm-up)"
commands=(ours -- "$build/bench/capture/capture_f10" "$work/program" "$work/shots")
[ -n "$other" ] && commands+=(:: other -- "$other/capture_f10" "$work/other-program" "$work/other-shots")
commands+=(:: "scrot" -- scrot -o -q 75 "$work/scrot.jpg" :: maim -- maim -u -f jpg "$work/maim.jpg")
python3 "$here/alternate.py" "$runs" "${commands[@]}"

echo "== F10's work in one process: the first, then $runs more (step by step)"
python3 "$here/alternate.py" 3 ours -- "$build/bench/capture/capture_f10" "$work/program" "$work/shots" \
  "$((runs + 1))" breakdown

if [ -x "$build/bench/capture/floor_f10" ]; then
  echo "== later F10s against the floor (grab, TurboJPEG from the grabbed pixels, file), $runs rounds of 10"
  python3 "$here/alternate.py" --ratio f10_again_ms/floor_again_ms "$runs" \
    ours -- "$build/bench/capture/capture_f10" "$work/program" "$work/shots" 11 :: \
    floor -- "$build/bench/capture/floor_f10" "$work/floor.jpg" 11
fi

echo "== file sizes"
ls -l "$work/shots" | grep -v breakdown | tail -1; ls -l "$work/scrot.jpg" "$work/maim.jpg"

echo "== snapshot"
"$build/bench/capture/snapshot_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
if [ -n "$other" ]; then
  echo "== snapshot, other build"
  "$other/snapshot_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
fi
