#!/usr/bin/env bash
# The station ends like a closed window on SIGHUP, SIGTERM and SIGINT: it says so in its log and
# exits normally (status 0), so that a running capture is saved on the way out. Needs a display
# (the test suite runs under a virtual X server). Argument: the footstation program.
set -euo pipefail
station=$1
for sig in HUP TERM INT; do
  root=$(mktemp -d)
  "$station" --left-port 0 --right-port 0 --mat-port 0 --mat2-port 0 --diag-port 0 --diag1-port 0 \
    --data-root "$root" >"$root/out.txt" 2>&1 &
  pid=$!
  # The handlers are in place before the window opens; a second lets the scene load as well.
  sleep 1
  kill -"$sig" "$pid"
  status=0
  wait "$pid" || status=$?
  if [ "$status" -ne 0 ] || ! grep -q "stopping on SIG$sig" "$root/out.txt" "$root/footstation.log" 2>/dev/null; then
    echo "SIG$sig: exit status $status" >&2
    cat "$root/out.txt" >&2
    rm -rf "$root"
    exit 1
  fi
  echo "SIG$sig: the station stopped normally"
  rm -rf "$root"
done
