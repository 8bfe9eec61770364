#!/usr/bin/env bash
# Installs what is needed, builds everything with warnings as errors, and runs every test: the
# station's unit and integration tests, the application's tests under a virtual display, and a
# short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

echo "== build"
# Optimised as the station runs, but without debug information: on two cores that makes the
# build about a quarter faster (configure build/ by hand with -g for a debugger).
BUILD_DIR=build bash scripts/build.sh -DFOOTSTATION_WERROR=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"

echo "== tests"
# The GUI tests need a display: run the whole suite under one virtual X server.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir build --output-on-failure -j "$(nproc)"

echo "== fuzz"
bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"

if [ -f scripts/test-windows.sh ]; then
  echo "== windows"
  bash scripts/test-windows.sh
fi

# The whole application for Windows needs the Windows kit: a ready-made one of this machine's key
# is unpacked from the shared folder (FOOTSTATION_KIT_SHARED, default ../shared/windows-kit) in
# seconds; building one takes about an hour (bash scripts/windows-kit.sh). With the kit, build the
# application and its installer and test them under Wine; without, say so and go on.
echo "== windows application"
if bash scripts/windows-kit.sh --unpack >/dev/null; then
  bash scripts/test-windows-app.sh
else
  echo "windows application: skipped, no Windows kit on this machine or in the shared folder (bash scripts/windows-kit.sh builds it)"
fi
