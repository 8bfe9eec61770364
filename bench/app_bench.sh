#!/usr/bin/env bash
# Measures the station's screen under a virtual display, fed as in use: both plates at 50 Hz and
# the pressure mat at 30 Hz from the device simulator. Prints frames per second, the CPU share of
# one core (the station's process, all its threads) and the time from start to the first frame.
# Arguments: seconds to measure (default 20); WINDOW=WxH (default 1600x900).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
window=${WINDOW:-1600x900}
build=${BUILD_DIR:-build}
[ -x "$build/app/footstation" ] && [ -x "$build/tools/footctl" ] || {
  echo "app_bench: build first (scripts/build.sh)" >&2
  exit 1
}
# Ports of their own, so that a station running beside the bench is not disturbed.
left=21010 right=21012 mat=21014
"$build/tools/footctl" simulate --left 127.0.0.1:$left --right 127.0.0.1:$right --rate 50 \
  --mat 127.0.0.1:$mat --mat-rate 30 --duration $((seconds + 10)) >/dev/null &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
root=$(mktemp -d)
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/app/footstation" --bench "$seconds" --size "$window" \
  --left-port $left --right-port $right --mat-port $mat --mat2-port 0 --diag-port 0 --diag1-port 0 \
  --data-root "$root" 2>/dev/null | grep '^bench:'
rm -rf "$root"
