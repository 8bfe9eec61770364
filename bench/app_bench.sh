#!/usr/bin/env bash
# Measures the station's screen under a virtual display, fed as in use: both plates at 50 Hz and
# the pressure mat at 30 Hz from the device simulator. Prints frames per second, the CPU share of
# one core (the station's process, all its threads) and the time from start to the first frame.
# Arguments: seconds to measure (default 20); WINDOW=WxH (default 1600x900).
set -euo pipefail
source "$(dirname "$0")/station_bench_env.sh" "$@"
require_build app/footstation tools/footctl
start_simulator
trap 'kill $sim 2>/dev/null || true' EXIT
root=$(mktemp -d)
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/app/footstation" --bench "$seconds" --size "$window" \
  --left-port $left --right-port $right --mat-port $mat --mat2-port 0 --diag-port 0 --diag1-port 0 \
  --data-root "$root" 2>/dev/null | grep '^bench:'
rm -rf "$root"
