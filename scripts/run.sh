#!/usr/bin/env bash
# Installs what is needed, builds, and runs the station: the device simulator plays a person on
# the two plates and the pressure mat (or, with --replay FILE, a recorded trial), and the station's
# screen shows it. Without a display it says so and shows the live measurement in the terminal.
# Options: --replay FILE, --no-simulator; anything after -- goes to footstation (see
# `build/app/footstation --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
replay=""
simulate=1
app_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --replay) replay="$2"; shift 2 ;;
    --no-simulator) simulate=0; shift ;;
    --) shift; app_args=("$@"); break ;;
    *) echo "usage: scripts/run.sh [--replay FILE] [--no-simulator] [-- FOOTSTATION OPTIONS]" >&2; exit 2 ;;
  esac
done
bash scripts/install-deps.sh
BUILD_DIR=build bash scripts/build.sh

sim_pid=""
cleanup() { if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT
if [ "$simulate" = 1 ]; then
  if [ -n "$replay" ]; then
    ./build/tools/footctl simulate --replay "$replay" --loop --mat 127.0.0.1:1014,127.0.0.1:1016 &
  else
    ./build/tools/footctl simulate --scenario stand --mat 127.0.0.1:1014,127.0.0.1:1016 &
  fi
  sim_pid=$!
fi

if ! ls /dev/video* >/dev/null 2>&1; then
  echo "run.sh: no camera on this machine: the station films its test pattern, and Record works all the same." >&2
fi
if [ -x build/app/footstation ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  ./build/app/footstation "${app_args[@]}"
else
  if [ ! -x build/app/footstation ]; then
    echo "run.sh: the station's screen was not built (FOOTSTATION_APP is off)." >&2
  else
    echo "run.sh: no display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so the station's screen" >&2
    echo "cannot open. Showing the live measurement in this terminal instead (Ctrl-C stops)." >&2
  fi
  if [ "$simulate" = 1 ]; then
    echo "run.sh: first a 5-second recording of video (the test pattern) and data, as the Record button makes one:" >&2
    ./build/tools/footctl record --video --duration 5 --accept 127.0.0.0/8 2>/dev/null | while read -r f; do echo "  $f" >&2; done || true
  fi
  ./build/tools/footctl monitor --mat-port 1014
fi
