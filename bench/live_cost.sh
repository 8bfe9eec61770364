#!/usr/bin/env bash
# What the live screen costs against a bare Qt Quick window of the same size animating one
# rectangle (bench/qt/bare_window_bench.cpp), side by side in one run on the same cores: the
# station under a virtual display fed by the device simulator (both plates at 50 Hz, both mats at
# 30 Hz, the test-pattern camera), the bare window under another. Measured twice, the station drawn
# by the graphics card (the default; under Xvfb that is Mesa's software rasteriser redrawing the
# whole window every frame) and with --software-rendering (Qt Quick's software renderer, which
# redraws only what changed). Prints each one's frames per second and CPU share of one core, and
# their ratios. Goals: the station at most 2 × the bare window's CPU, presenting at least 95 % of
# its frames. The station presents a frame only when something shown changed, at the screen's
# refresh rate (60 Hz here), while the bare window presents every 16 ms (62.5 a second): 96 % is
# the most it can present of the bare window's frames.
# Arguments: seconds to measure (default 20); WINDOW=WxH (default 1600x900); CORES (default 0,1);
# MODES (default "graphics-card software").
set -euo pipefail
source "$(dirname "$0")/station_bench_env.sh" "$@"
cores=${CORES:-0,1}
modes=${MODES:-graphics-card software}
require_build app/footstation tools/footctl bench/qt/bare_window_bench
out=$(mktemp -d)
root=$(mktemp -d)
sim=
trap 'kill $sim 2>/dev/null || true; rm -rf "$root" "$out"' EXIT
screen="-screen 0 1920x1080x24"
for mode in $modes; do
  options=
  [ "$mode" = software ] && options=--software-rendering
  start_simulator two-mats
  taskset -c "$cores" xvfb-run -a -s "$screen" "$build/app/footstation" --bench "$seconds" --size "$window" \
    --left-port $left --right-port $right --mat-port $mat --mat2-port $mat2 --diag-port 0 --diag1-port 0 \
    --camera test-pattern --data-root "$root" $options 2>/dev/null | grep '^bench:' >"$out/station" &
  station=$!
  taskset -c "$cores" xvfb-run -a -s "$screen" "$build/bench/qt/bare_window_bench" "$seconds" "$window" 2>/dev/null \
    | grep '^bench:' >"$out/bare" &
  bare=$!
  wait $station $bare
  kill $sim 2>/dev/null || true
  if [ "$mode" = software ]; then echo "== the station drawn by Qt Quick's software renderer ($options)"; else echo "== the station drawn by the graphics card"; fi
  sed 's/^bench:/station:/' "$out/station"
  sed 's/^bench:/bare window:/' "$out/bare"
  python3 - "$out/station" "$out/bare" "$mode" <<'PY'
import re, sys
def figures(path):
    text = open(path).read()
    fps = float(re.search(r"\(([\d.]+) fps\)", text).group(1))
    cpu = float(re.search(r"CPU ([\d.]+) %", text).group(1))
    return fps, cpu
sf, sc = figures(sys.argv[1])
bf, bc = figures(sys.argv[2])
print(f"live cost ({sys.argv[3]}): the station takes {sc / bc:.2f} x the bare window's CPU and presents {100 * sf / bf:.0f} % of its frames")
PY
done
