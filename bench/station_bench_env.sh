# Shared by the bench scripts that run the station under a virtual display; source it with the
# script's arguments. Sets `seconds` (the first argument, default 20), `window` (WINDOW, default
# 1600x900) and `build` (BUILD_DIR, default build), runs from the repository's top, and offers
# require_build (exits unless the given build outputs exist) and free_port (a UDP port nothing
# listens on now, so that a station or a test running beside the bench is not disturbed) and
# start_simulator (the device simulator on free ports, as in use; see below).
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-20}
window=${WINDOW:-1600x900}
build=${BUILD_DIR:-build}
require_build() {
  local f
  for f in "$@"; do
    [ -x "$build/$f" ] || {
      echo "$(basename "$0"): build first (scripts/build.sh)" >&2
      exit 1
    }
  done
}
free_port() {
  python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# Starts the device simulator for the measured seconds and 10 more: both plates at 50 Hz and the
# mats at 30 Hz, each on a free port (sets left, right, mat, mat2 and sim, its process; the second
# mat is fed only with the argument "two-mats").
start_simulator() {
  left=$(free_port) right=$(free_port) mat=$(free_port) mat2=$(free_port)
  local mats=127.0.0.1:$mat
  [ "${1:-}" = two-mats ] && mats=$mats,127.0.0.1:$mat2
  "$build/tools/footctl" simulate --left 127.0.0.1:$left --right 127.0.0.1:$right --rate 50 \
    --mat "$mats" --mat-rate 30 --duration $((seconds + 10)) >/dev/null &
  sim=$!
}
