#!/usr/bin/env bash
# F10's work next to scrot and maim, and the snapshot benchmark, on a private Xvfb (1920x1080x24)
# with openbox, a plasma wallpaper and an xlogo window. Usage: bench/capture/run.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(realpath "$1"); runs=${2:-10}
work=$(mktemp -d); trap 'kill $wm $x 2>/dev/null; rm -rf "$work"' EXIT
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 & x=$!
until [ -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=:$(head -1 "$work/display") TMPDIR="$work" XDG_RUNTIME_DIR="$work"
chmod 700 "$work"
openbox >/dev/null 2>&1 & wm=$!
/usr/bin/convert -size 1920x1080 -seed 5 plasma:fractal "$work/bg.png"; display -window root "$work/bg.png" || true
xlogo -geometry 400x300+200+150 & sleep 1
mkdir -p "$work/program" "$work/shots"
time_runs() { # name, command...
  local name=$1; shift
  for _ in $(seq "$runs"); do /usr/bin/time -f "%e" "$@" 2>&1 >/dev/null | tail -1; done |
    sort -n | awk -v n="$name" '{a[NR]=$1} END {print n, "median wall s:", a[int((NR+1)/2)]}'
}
time_runs capture_f10 "$build/bench/capture/capture_f10" "$work/program" "$work/shots"
time_runs "scrot -q 75" scrot -o -q 75 "$work/shots/scrot.jpg"
time_runs maim maim -u -f jpg "$work/shots/maim.jpg"
ls -l "$work/shots" | tail -3
"$build/bench/capture/snapshot_bench"
