#!/usr/bin/env bash
# Measures the review screen on a one-hour recording (180 000 samples per foot and a one-hour
# video) under a virtual display, each run a fresh process, fed as in use with both plates at 50 Hz
# and the mat at 30 Hz:
#   1. the live page, for comparison;
#   2. the review opened at start-up and playing from its start: the time to the drawn chart, and
#      the GUI thread's time per frame;
#   3. the same playing near its end (the trails then hold 180 000 points each).
# Arguments: seconds to measure per run (default 10); WINDOW=WxH (default 1600x900). The recording
# is made once into $REVIEW_BENCH_CACHE (default: review-bench-recording in the build folder).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
window=${WINDOW:-1600x900}
build=${BUILD_DIR:-build}
cache=${REVIEW_BENCH_CACHE:-$build/review-bench-recording}
name=recording_2000_01_01_00_00_00_000.mp4
[ -x "$build/app/footstation" ] && [ -x "$build/tools/footctl" ] || {
  echo "review_app_bench: build first (scripts/build.sh)" >&2
  exit 1
}
mkdir -p "$cache/video" "$cache/yalidian"
if [ ! -s "$cache/yalidian/$name.txt" ]; then
  python3 bench/make_recording.py "$cache/yalidian/$name.txt" 3600
fi
if [ ! -s "$cache/video/$name" ]; then
  ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=10:duration=3600 -c:v libx264 -preset ultrafast \
    -pix_fmt yuv420p -g 30 -bf 0 -movflags frag_keyframe+empty_moov+default_base_moof "$cache/video/$name"
fi
left=21110 right=21112 mat=21114
"$build/tools/footctl" simulate --left 127.0.0.1:$left --right 127.0.0.1:$right --rate 50 \
  --mat 127.0.0.1:$mat --mat-rate 30 --duration $((3 * seconds + 40)) >/dev/null &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
run() {
  echo "== $1"
  shift
  xvfb-run -a -s "-screen 0 1920x1080x24" "$build/app/footstation" --bench "$seconds" --size "$window" \
    --left-port $left --right-port $right --mat-port $mat --mat2-port 0 --diag-port 0 --diag1-port 0 \
    --data-root "$cache" "$@" 2>/dev/null | grep '^bench:'
}
run "live page"
run "review, playing from the start" --open "$name" --play-from 0
run "review, playing near the end" --open "$name" --play-from $((3600 - seconds - 5))
