#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a few seconds
# (argument: seconds per target, default 15). A crash or a leak fails the run. Each target's
# inputs may be as long as what it reads can be: a whole UDP datagram for the links, 1 MiB for
# the data file (enough for the nesting and the size limits, and for the deep and the huge seed),
# a journal past the small limit its target sets, a folder of two dozen entries, and a video of
# the size a short recording's first fragments take.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFOOTSTATION_FUZZ=ON -DFOOTSTATION_APP=OFF -DFOOTSTATION_MEDIA=ON -DFOOTSTATION_TOOLS=OFF \
  -DFOOTSTATION_TESTS=OFF -DFOOTSTATION_BENCH=OFF >/dev/null
cmake --build build-fuzz
shopt -s nullglob
targets=(build-fuzz/fuzz/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets were built" >&2
  exit 1
fi
# The targets run side by side, each for the whole time, so the stage takes one target's time.
pids=()
names=()
for t in "${targets[@]}"; do
  name=$(basename "$t")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  if [ "$name" = data_file_fuzz ]; then
    # Two seeds too large to keep in the repository: an ignored member nested 100 000 levels
    # deep, and a megabyte of empty samples.
    generated="build-fuzz/generated-seeds/$name"
    mkdir -p "$generated"
    python3 -c "print('{\"x\":' + '[' * 100000 + ']' * 100000 + '}')" >"$generated/deep"
    python3 -c "print('{\"zuoList\":[' + ','.join(['{}'] * 333300) + '],\"youList\":[]}')" >"$generated/huge"
    seeds+=("$generated")
  fi
  case "$name" in
    data_file_fuzz) max_len=1048576 ;;
    journal_fuzz) max_len=8192 ;;          # past the 64 entries the target allows
    recordings_folder_fuzz) max_len=4096 ;;
    video_probe_fuzz) max_len=262144 ;;
    *) max_len=65536 ;;  # the longest UDP datagram
  esac
  echo "fuzzing $name for ${seconds}s (inputs up to $max_len bytes)"
  "$t" -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=0 "$corpus" "${seeds[@]}" \
    >"build-fuzz/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
failed=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    tail -50 "build-fuzz/${names[$i]}.log"
    echo "fuzz target ${names[$i]} failed" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "fuzz: ${#targets[@]} targets ran without a crash"
