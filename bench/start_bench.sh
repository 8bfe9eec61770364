#!/usr/bin/env bash
# Start-up, measured from exec: the time from just before a program is started to its first frame
# presented, the station against a bare Qt Quick window (bench/qt/bare_window_bench.cpp), on one
# virtual display, each RUNS times in turn, pinned to two cores; both drawing paths (the graphics
# card, and Qt Quick's software renderer: --software-rendering for the station, QT_QUICK_BACKEND=
# software for the bare window). The station's pipeline cache is in a fresh cache folder: its
# first run compiles the shaders (cold), the later ones take them from the cache. Then `footctl
# trials --json` over a catalogue of 10 000 trials against the sqlite3 command line doing the same
# select. Prints medians and ratios. Goals: the station's first frame at most 2 × the bare
# window's on both paths; footctl trials --json at most 1.2 × sqlite3.
# Arguments: RUNS (default 7); CORES (default 0,1); WINDOW=WxH (default 1600x900).
set -euo pipefail
source "$(dirname "$0")/station_bench_env.sh" 1
runs=${RUNS:-7}
cores=${CORES:-0,1}
require_build app/footstation tools/footctl bench/qt/bare_window_bench
tmp=$(mktemp -d)
xvfb=
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT
display=:$((200 + RANDOM % 300))
Xvfb $display -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
now_us() { date +%s%6N; }
# first_frame_ms PROGRAM ARGUMENTS...: ms from just before exec to the first frame presented.
first_frame_ms() {
  local t0 at
  t0=$(now_us)
  at=$(DISPLAY=$display taskset -c "$cores" "$@" 2>/dev/null | sed -n 's/^bench: first frame presented at \([0-9]*\) us$/\1/p')
  echo $(((at - t0) / 1000))
}
median() { tr ' ' '\n' | grep . | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
for mode in graphics-card software; do
  station_options= bare_env=
  [ "$mode" = software ] && station_options=--software-rendering bare_env=QT_QUICK_BACKEND=software
  export XDG_CACHE_HOME=$tmp/cache-$mode
  root=$tmp/root-$mode
  mkdir -p "$root"
  station=() bare=() cold=
  for i in $(seq "$runs"); do
    s=$(first_frame_ms "$build/app/footstation" --bench 1 --size "$window" --left-port 0 --right-port 0 --mat-port 0 \
      --mat2-port 0 --diag-port 0 --diag1-port 0 --data-root "$root" $station_options)
    [ -z "$cold" ] && cold=$s || station+=("$s")
    bare+=("$(first_frame_ms env $bare_env "$build/bench/qt/bare_window_bench" 1 "$window")")
  done
  s=$(echo "${station[@]}" | median) b=$(echo "${bare[@]}" | median)
  echo "== $mode: first frame from exec, median of $runs runs"
  echo "station $s ms (the first run, compiling its shaders: $cold ms); bare window $b ms;" \
    "$(python3 -c "print(f'{$s / $b:.2f}')") x the bare window's"
done
unset XDG_CACHE_HOME
# footctl trials --json against sqlite3 over the same catalogue of 10 000 trials.
root=$tmp/catalogue
mkdir -p "$root"
"$build/tools/footctl" trials --data-root "$root" --json >/dev/null 2>&1 || true
db=$(find "$root" -name '*.sqlite*' -o -name '*.db' | head -1)
if [ -z "$db" ]; then
  echo "footctl trials: no catalogue made in $root" >&2
  exit 1
fi
python3 - "$db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executemany(
    "INSERT INTO trials (recording, stance, vision, surface, note, start, duration_s) VALUES (?, 'feet together', 'eyes open', 'firm', '', ?, 30.0)",
    [("recording_2026_01_01_00_%02d_%02d_%03d.mp4" % (i // 6000, (i // 100) % 60, i % 1000), "2026-01-01T00:00:00") for i in range(10000)])
db.commit()
PY
time_ms() {
  local t0 t1
  t0=$(now_us)
  taskset -c "$cores" "$@" >/dev/null 2>&1 || true
  t1=$(now_us)
  echo $(((t1 - t0) / 1000))
}
# The select footctl makes (the catalogue's trials, newest first, with their subjects' names).
select="SELECT t.recording, coalesce(t.subject_id, ''), t.stance, t.vision, t.surface, t.note, t.start, t.duration_s,
  t.left_kg_per_unit, coalesce(t.left_calibrated, ''), t.right_kg_per_unit, coalesce(t.right_calibrated, ''), t.silent_spans,
  coalesce(s.name, '') FROM trials t LEFT JOIN subjects s ON s.id = t.subject_id ORDER BY t.recording DESC"
f=() q=()
for i in $(seq "$runs"); do
  f+=("$(time_ms "$build/tools/footctl" trials --data-root "$root" --json)")
  q+=("$(time_ms sqlite3 -json "$db" "$select")")
done
fm=$(echo "${f[@]}" | median) qm=$(echo "${q[@]}" | median)
echo "== footctl trials --json over 10 000 trials, median of $runs runs"
echo "footctl $fm ms; sqlite3 -json $qm ms; $(python3 -c "print(f'{$fm / max($qm, 1):.2f}')") x sqlite3's"
