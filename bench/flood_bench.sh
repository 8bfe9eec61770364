#!/usr/bin/env bash
# The flood benchmark: both plates at 50 Hz and the mat at 30 Hz from the device simulator, while
# garbage floods every port at RATE datagrams a second per port from loopback (127.0.0.1) and as
# much again from a sender outside the accepted networks (127.0.0.2; the links accept 127.0.0.1
# only). Measures, for footctl monitor and for the station's screen, the real datagrams delivered
# a second and the CPU share of one core, without the flood and under it. Loopback only.
# Arguments: seconds per run (default 20); RATE (default 100000).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
rate=${RATE:-100000}
build=${BUILD_DIR:-build}
for tool in "$build/tools/footctl" "$build/bench/flood_sender"; do
  [ -x "$tool" ] || { echo "flood_bench: build first (ninja -C $build footctl flood_sender footstation)" >&2; exit 1; }
done
left=22010 right=22012 mat=22014
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# CPU seconds (user + system) a process has used, from /proc.
cpu_seconds() { awk -v t="$(getconf CLK_TCK)" '{print ($14 + $15) / t}' "/proc/$1/stat"; }
# Resident memory of a process, in MB.
rss_mb() { awk '/^VmRSS/ {print $2 / 1024}' "/proc/$1/status"; }

start_devices() {
  "$build/tools/footctl" simulate --left 127.0.0.1:$left --right 127.0.0.1:$right --rate 50 \
    --mat 127.0.0.1:$mat --mat-rate 30 --scenario stand --duration $((seconds + 10)) >/dev/null &
  pids+=($!)
}
start_flood() {
  for from in 127.0.0.1 127.0.0.2; do
    "$build/bench/flood_sender" --from $from --ports $left,$right,$mat --rate "$rate" --bytes 8 \
      --seconds $((seconds + 6)) >/dev/null &
    pids+=($!)
  done
}

monitor_run() {  # $1: label, $2: flood or not
  local out
  out=$(mktemp)
  start_devices
  [ "$2" = flood ] && start_flood
  "$build/tools/footctl" monitor --left-port $left --right-port $right --mat-port $mat --bind 127.0.0.1 \
    --accept 127.0.0.1/32 --duration $((seconds + 4)) >"$out" 2>&1 &
  local m=$!
  pids+=($m)
  sleep 2
  local c0 r0
  c0=$(cpu_seconds $m)
  r0=$(rss_mb $m)
  sleep "$seconds"
  local c1 r1
  c1=$(cpu_seconds $m)
  r1=$(rss_mb $m)
  wait $m || true
  # The lines of the measured seconds: "rate L/R Hz" and "mat N Hz".
  awk -v from=3 -v n="$seconds" -v c0="$c0" -v c1="$c1" -v r0="$r0" -v r1="$r1" -v label="$1" '
    /rate [0-9]+\/[0-9]+ Hz/ { t = $1 + 0; if (t >= from && t < from + n) { split($0, a, "rate "); split(a[2], r, "[/ ]"); l += r[1]; rr += r[2]; k++ } }
    /mat [0-9]+ Hz/ { if (t >= from && t < from + n) { split($0, b, "mat "); split(b[2], m, " "); mm += m[1]; j++ } }
    /dropped/ { last = $0 }
    END { printf "monitor %-10s plates %.1f / %.1f Hz, mat %.1f Hz, CPU %.1f %% of one core, memory %.1f MB -> %.1f MB\n", label, l / k, rr / k, mm / j, 100 * (c1 - c0) / n, r0, r1;
          print "  last line: " last }' "$out"
  rm -f "$out"
  cleanup
  pids=()
  sleep 1
}

app_run() {  # $1: label, $2: flood or not
  [ -x "$build/app/footstation" ] || { echo "app: not built"; return; }
  local root
  root=$(mktemp -d)
  start_devices
  [ "$2" = flood ] && start_flood
  echo "app     $1:"
  xvfb-run -a -s "-screen 0 1920x1080x24" "$build/app/footstation" --bench "$seconds" --size 1600x900 \
    --left-port $left --right-port $right --mat-port $mat --mat2-port 0 --diag-port 0 --diag1-port 0 \
    --left-bind 127.0.0.1 --right-bind 127.0.0.1 --mat-bind 127.0.0.1 --accept 127.0.0.1/32 \
    --data-root "$root" 2>/dev/null | grep '^bench:' | sed 's/^/  /'
  rm -rf "$root"
  cleanup
  pids=()
  sleep 1
}

echo "flood: $rate garbage datagrams a second per port from 127.0.0.1 and as many from 127.0.0.2, $seconds s per run"
monitor_run "quiet" none
monitor_run "flooded" flood
app_run "quiet" none
app_run "flooded" flood
