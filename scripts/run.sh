#!/usr/bin/env bash
# Installs what is needed, builds, and runs the station. With no devices given, the built-in
# device simulator feeds it: a person stepping on the plates (or, with --replay FILE, a recorded
# trial). Options: --replay FILE, --no-simulator.
set -euo pipefail
cd "$(dirname "$0")/.."
replay=""
simulate=1
while [ $# -gt 0 ]; do
  case "$1" in
    --replay) replay="$2"; shift 2 ;;
    --no-simulator) simulate=0; shift ;;
    *) echo "usage: scripts/run.sh [--replay FILE] [--no-simulator]" >&2; exit 2 ;;
  esac
done
bash scripts/install-deps.sh
BUILD_DIR=build bash scripts/build.sh

sim_pid=""
cleanup() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ "$simulate" = 1 ]; then
  if [ -n "$replay" ]; then
    ./build/tools/footctl simulate --replay "$replay" --loop &
  else
    ./build/tools/footctl simulate --scenario stand &
  fi
  sim_pid=$!
fi
./build/tools/footctl monitor
