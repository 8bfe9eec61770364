#!/usr/bin/env bash
# ThreadSanitizer over the whole suite: builds everything with -fsanitize=thread into its own
# folder (default build-tsan) and runs every test under a virtual display. The run is clean when
# ctest passes: a ThreadSanitizer report makes its test fail (exit code 66) and ctest shows it.
#
#   bash scripts/tsan.sh              # build with 6 jobs, run the tests 6 at a time
#   JOBS=2 BUILD=build-tsan-2 bash scripts/tsan.sh -R app.review   # options after it go to ctest
#
# The libraries the station uses (Qt, FFmpeg, GStreamer, PulseAudio, Mesa) are not built with
# ThreadSanitizer: ignore_noninstrumented_modules=1 keeps their own threads' doings out of the
# reports (their synchronisation is invisible to it), tests/tsan.supp is where a library's report
# that still came through would be suppressed (by library), and Qt Quick draws on the GUI thread (QSG_RENDER_LOOP=basic), since the
# threaded render loop hands each frame over through Qt's own mutexes, which ThreadSanitizer
# cannot see either. The station's code is never suppressed.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-tsan}
JOBS=${JOBS:-6}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd .. && pwd)}
launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
shared=()
if [ -d ../shared/data ]; then shared=(-DFOOTSTATION_SHARED_DATA_DIR="$(cd ../shared/data && pwd)"); fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOOTSTATION_SANITIZE=thread \
  -DFOOTSTATION_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" "${launcher[@]}" "${shared[@]}"
cmake --build "$BUILD" -j "$JOBS"
export TSAN_OPTIONS="ignore_noninstrumented_modules=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp ${TSAN_OPTIONS:-}"
export QSG_RENDER_LOOP=basic
start=$(date +%s)
status=0
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir "$BUILD" -j "$JOBS" --timeout 600 --output-on-failure "$@" || status=$?
echo "ThreadSanitizer run: $(( $(date +%s) - start )) s, ctest exit status $status"
exit $status
