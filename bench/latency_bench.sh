#!/usr/bin/env bash
# How long a plate datagram takes from the socket to the screen, and whether a stall leaves a lag:
# the station under a virtual display, fed by the device simulator (both plates at 50 Hz, the mat
# at 30 Hz, the test-pattern camera), stamps each datagram as its link takes it from the socket and
# each presented frame (the window's frameSwapped), and prints p50/p99/max of datagram → first
# frame presented with it: before a 0.6 s stall of the station that it injects halfway, in the
# second after it, and from a second after it on. Goals: p99 ≤ 37 ms (one fixed step plus one
# refresh); a second after a stall, the same figures as before it.
# Arguments: seconds to measure (default 20); WINDOW=WxH (default 1600x900).
set -euo pipefail
source "$(dirname "$0")/station_bench_env.sh" "$@"
require_build app/footstation tools/footctl
start_simulator
root=$(mktemp -d)
trap 'kill $sim 2>/dev/null || true; rm -rf "$root"' EXIT
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/app/footstation" --latency "$seconds" --size "$window" \
  --left-port $left --right-port $right --mat-port $mat --mat2-port 0 --diag-port 0 --diag1-port 0 \
  --camera test-pattern --data-root "$root" ${STATION_OPTIONS:-} 2>/dev/null | grep '^latency:'
