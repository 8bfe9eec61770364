# Shared by the bench scripts that run the station under a virtual display; source it with the
# script's arguments. Sets `seconds` (the first argument, default 20), `window` (WINDOW, default
# 1600x900) and `build` (BUILD_DIR, default build), runs from the repository's top, and offers
# require_build (exits unless the given build outputs exist) and free_port (a UDP port nothing
# listens on now, so that a station or a test running beside the bench is not disturbed).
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
