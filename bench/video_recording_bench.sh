#!/usr/bin/env bash
# A long recording with the live screen running, on two cores: footctl records video (the test
# pattern at 900 × 460) and data from a simulated person, while the station's screen shows
# another simulated person under a virtual X server. Reports the frames dropped, how long after
# the stop the video was complete, the screen's frame rate and CPU, and the worst alignment of
# video and data over the whole recording.
#
#   bash bench/video_recording_bench.sh [SECONDS [CORES]]   (default 600 s, cores 0,1)
#
# Pick two cores nothing else is pinned to: another program busy on them makes the figures its.
# STATION_OPTIONS go to the station (e.g. --software-rendering).
set -euo pipefail
source "$(dirname "$0")/station_bench_env.sh" "${1:-600}"
cores="${2:-0,1}"
ninja -C "$build" -j6 footctl footstation video_alignment >/dev/null
out="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$out"' EXIT
# Free ports, so the run does not meet a station or a test on the usual ones.
rec_left=$(free_port) rec_right=$(free_port) left=$(free_port) right=$(free_port) mat=$(free_port) mat2=$(free_port)
taskset -c "$cores" "$build/tools/footctl" simulate --left 127.0.0.1:$rec_left --right 127.0.0.1:$rec_right >/dev/null 2>&1 &
taskset -c "$cores" "$build/tools/footctl" simulate --left 127.0.0.1:$left --right 127.0.0.1:$right \
  --mat 127.0.0.1:$mat,127.0.0.1:$mat2 >/dev/null 2>&1 &
taskset -c "$cores" xvfb-run -a -s "-screen 0 1920x1080x24" "$build/app/footstation" --data-root "$out/screen" \
  --camera test-pattern --left-port $left --right-port $right --mat-port $mat --mat2-port $mat2 --diag-port 0 \
  --diag1-port 0 --bench "$((seconds + 5))" ${STATION_OPTIONS:-} >"$out/screen.txt" 2>/dev/null &
screen=$!
sleep 3
taskset -c "$cores" "$build/tools/footctl" record --video --duration "$seconds" --left-port $rec_left --right-port $rec_right \
  --data-root "$out/rec" >"$out/paths.txt" 2>"$out/record.txt"
grep -E "video frames" "$out/record.txt"
wait "$screen" || true
grep -E "^bench:" "$out/screen.txt" || echo "(the screen printed no figures)"
video="$(sed -n 1p "$out/paths.txt")"
data="$(sed -n 2p "$out/paths.txt")"
"$build/bench/video_alignment" "$video" "$data"
