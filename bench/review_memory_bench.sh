#!/usr/bin/env bash
# The review's memory and frames while it opens a recording, against the live page's, for data
# files of 1 minute, 1 hour and 4 hours (made once into a temporary folder by make_recording.py;
# no video, so that only the data are measured). Each run is a fresh station under a virtual
# display, fed by the device simulator, pinned to two cores: first the live page, then the review
# opened at start-up (--open). Prints each run's peak resident memory (VmHWM, from /usr/bin/time),
# its ratio to the live page's, the longest gap between two loop frames (a freeze while loading
# shows there) and when the data were loaded. Goals: a 1-hour review's peak at most 1.2 × the live
# page's, a 4-hour one's at most 1.5 ×.
# Arguments: seconds to run each (default 8); CORES (default 0,1); LENGTHS in seconds of
# recording (default "60 3600 14400"); STATION_OPTIONS (e.g. --software-rendering).
set -euo pipefail
source "$(dirname "$0")/station_bench_env.sh" "${1:-8}"
cores=${CORES:-0,1}
lengths=${LENGTHS:-60 3600 14400}
require_build app/footstation tools/footctl
root=$(mktemp -d)
out=$(mktemp -d)
sim=
trap 'kill $sim 2>/dev/null || true; rm -rf "$root" "$out"' EXIT
mkdir -p "$root/yalidian" "$root/video"
for length in $lengths; do
  python3 bench/make_recording.py "$root/yalidian/recording_2000_01_01_00_00_00_$length.mp4.txt" "$length"
done
# run LABEL [STATION ARGUMENTS]: prints the label, the peak in MB and the bench lines.
run() {
  local label=$1
  shift
  start_simulator
  taskset -c "$cores" xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/time -f "peak %M kB" \
    "$build/app/footstation" --bench "$seconds" --size "$window" --left-port $left --right-port $right \
    --mat-port $mat --mat2-port 0 --diag-port 0 --diag1-port 0 --data-root "$root" ${STATION_OPTIONS:-} "$@" \
    >"$out/stdout" 2>"$out/stderr" || true
  kill $sim 2>/dev/null || true
  wait $sim 2>/dev/null || true
  local kb
  kb=$(sed -n 's/^peak \([0-9]*\) kB$/\1/p' "$out/stderr" | tail -1)
  echo "$label $((kb / 1024))"
  grep -E '^bench: (longest frame gap|review opened)' "$out/stdout" | sed 's/^bench: /  /' || true
}
run live >"$out/live"
live=$(head -1 "$out/live" | cut -d' ' -f2)
echo "live page: peak $live MB"
tail -n +2 "$out/live"
for length in $lengths; do
  run review --open "recording_2000_01_01_00_00_00_$length.mp4" >"$out/review"
  mb=$(head -1 "$out/review" | cut -d' ' -f2)
  size=$(du -m "$root/yalidian/recording_2000_01_01_00_00_00_$length.mp4.txt" | cut -f1)
  echo "review of $length s ($size MB of text): peak $mb MB, $(python3 -c "print(f'{$mb / $live:.2f}')") x the live page's $live MB"
  tail -n +2 "$out/review"
done
