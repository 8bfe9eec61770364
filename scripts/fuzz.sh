#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a few seconds
# (argument: seconds per target, default 15). A crash or a leak fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFOOTSTATION_FUZZ=ON -DFOOTSTATION_APP=OFF -DFOOTSTATION_MEDIA=OFF -DFOOTSTATION_TOOLS=OFF \
  -DFOOTSTATION_TESTS=OFF -DFOOTSTATION_BENCH=OFF >/dev/null
cmake --build build-fuzz
shopt -s nullglob
targets=(build-fuzz/fuzz/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets were built" >&2
  exit 1
fi
for t in "${targets[@]}"; do
  name=$(basename "$t")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "fuzzing $name for ${seconds}s"
  "$t" -max_total_time="$seconds" -print_final_stats=0 "$corpus" "${seeds[@]}" >"build-fuzz/$name.log" 2>&1 || {
    tail -50 "build-fuzz/$name.log"
    echo "fuzz target $name failed" >&2
    exit 1
  }
done
echo "fuzz: ${#targets[@]} targets ran without a crash"
