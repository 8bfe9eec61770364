#!/usr/bin/env bash
# Cross-builds the Qt-free station, its tests and footctl for 64-bit Windows with mingw-w64 into
# build-windows/ and runs the tests under Wine: UDP on Winsock over loopback, the data root and the
# line terminator of Windows. Headless: console programs need no display. Run after the native
# build (scripts/test.sh calls it last; the data-file check runs the native footctl). Arguments go
# to cmake. Environment: JOBS (parallel compile jobs, default: the number of cores), NATIVE_BUILD_DIR
# (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-windows
bash scripts/install-deps.sh

started=$SECONDS
mkdir -p "$build"

# Tests that cannot run under Wine, each with the reason; they are left out by name, and listed
# in the output. What they check on Windows is said beside them.
excluded=(
  "DataFile.APythonJsonReaderReadsTheSameValues runs python3, a Linux program here that cmd.exe under Wine cannot start (python's json module reads a file footctl.exe wrote in the data-file step below)"
  "FootctlRecord.RecordsWhatTheEngineMakesOfTheDatagramsAndInspectReadsItBack ends by running python3 (as above); footctl.exe record and inspect run end to end in the data-file step below"
  "FootctlExport.CsvReadsBackAsTheDataFile runs python3 (as above) to read the CSV that footctl.exe export writes"
  "SwayMeasures.SameAsScipy runs python3 (as above) with scipy; the station's own figures are checked under Wine by the other sway tests"
  "UDPManager.SetUpFailuresLeaveTheErrorAndRunNoThread binds 192.0.2.1, an address of no interface, which Windows refuses (WSAEADDRNOTAVAIL) and Wine 8 grants"
  "DiagnosticReceivers.APortAnotherReceiverHoldsShowsTheStartError binds 192.0.2.1, as above"
)

# --- source packages for the target ----------------------------------------------------------
# simdjson and FFTW, compiled for Windows from Debian's source packages of the installed versions,
# fetched with apt-get source through an apt configuration of its own in the build folder (the
# machine's apt setup is left untouched); a second run fetches nothing.
source scripts/lib/apt-source.sh
windows_core_sources "$build/deps"

# --- build ------------------------------------------------------------------------------------
echo "== windows: build (mingw-w64)"
native_build=$root/${NATIVE_BUILD_DIR:-build}
# The tests read the shared recordings from where the native build was told they are.
shared_data=$(sed -n 's/^FOOTSTATION_SHARED_DATA_DIR:[A-Z]*=//p' "$native_build/CMakeCache.txt" 2>/dev/null || true)
# -O1 without debug information: the cross build is only run here, and compiles in about half the
# time of -O2 -g.
cmake --preset windows-mingw-cross -DFOOTSTATION_SIMDJSON_SOURCE_DIR="$simdjson_dir/singleheader" \
  -DFOOTSTATION_FFTW_SOURCE_DIR="$fftw_dir" -DFOOTSTATION_SQLITE_SOURCE_DIR="$sqlite_dir" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" \
  ${shared_data:+-DFOOTSTATION_SHARED_DATA_DIR="$shared_data"} "$@" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "${JOBS:-$(nproc)}"

# --- Wine -------------------------------------------------------------------------------------
export WINEPREFIX=$build/wine
export WINEDEBUG=-all
# No Mono or Gecko installers (the programs are native console programs); no display.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
stop_wine() { wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== windows: creating the Wine prefix"
  wine wineboot --init >"$build/wineboot.log" 2>&1 || { cat "$build/wineboot.log"; exit 1; }
fi

# --- tests ------------------------------------------------------------------------------------
echo "== windows: tests under Wine"
filter="*"
if [ ${#excluded[@]} -gt 0 ]; then
  echo "left out under Wine:"
  names=()
  for entry in "${excluded[@]}"; do
    echo "  ${entry%% *}: ${entry#* }"
    names+=("${entry%% *}")
  done
  filter="*-$(IFS=:; echo "${names[*]}")"
fi
# The test binary runs from the build folder, as ctest runs it on Linux.
rm -f "$build/tests/station_tests.xml"
status=0
# A hang must fail the run, not hold it until CI gives up: the whole suite takes well under a
# minute under Wine.
(cd "$build/tests" && timeout --kill-after=10 "${WINDOWS_TEST_TIMEOUT:-600}" \
  wine ./station_tests.exe --gtest_filter="$filter" --gtest_output=xml:station_tests.xml) || status=$?
[ "$status" -eq 124 ] && echo "windows: the tests under Wine did not finish in time" >&2
# One closing line for the whole Windows run; the tests left out by name count as skipped.
python3 - "$build/tests/station_tests.xml" "${#excluded[@]}" <<'PY' || status=1
import sys, xml.etree.ElementTree as et
suites = et.parse(sys.argv[1]).getroot()
total, failed = int(suites.get("tests")), int(suites.get("failures")) + int(suites.get("errors", 0))
skipped = int(suites.get("skipped", 0)) + int(suites.get("disabled", 0))
print(f"windows: {total - failed - skipped} passed, {failed} failed, {skipped + int(sys.argv[2])} skipped")
sys.exit(1 if total == 0 else 0)
PY
[ "$status" -eq 0 ] || { echo "windows: the tests under Wine failed" >&2; exit "$status"; }

# --- a data file written on Windows reads back on Linux ----------------------------------------
# footctl.exe records both plates under Wine, fed over loopback by the native simulator, into the
# Windows data root: an "assets" folder beside the program, whose "video" and "yalidian" folders
# the installer makes. The native reader must then read that file as the Windows reader does, and
# the file must be the data file's one line ending in CR LF.
echo "== windows: a data file written on Windows, read on Linux"
native_footctl=$native_build/tools/footctl
[ -x "$native_footctl" ] || { echo "needs the native footctl ($native_footctl): run scripts/build.sh first" >&2; exit 1; }
check=$build/crosscheck
rm -rf "$check"
mkdir -p "$check/station/assets/video" "$check/station/assets/yalidian"
cp "$build/tools/footctl.exe" "$check/station/"
wine "$check/station/footctl.exe" record --bind 127.0.0.1 --left-port 0 --right-port 0 --duration 3 \
  >"$check/record.out" 2>"$check/record.err" &
record_pid=$!
trap 'kill "$record_pid" 2>/dev/null || true; stop_wine' EXIT
ports=""
for _ in $(seq 600); do
  ports=$(sed -nE 's/^waiting for the plates on ports ([0-9]+) \(left\) and ([0-9]+) \(right\).*/\1 \2/p' "$check/record.err")
  [ -n "$ports" ] && break
  kill -0 "$record_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$ports" ] || { cat "$check/record.err"; echo "footctl.exe record did not start" >&2; exit 1; }
read -r left_port right_port <<<"$ports"
"$native_footctl" simulate --left "127.0.0.1:$left_port" --right "127.0.0.1:$right_port" --duration 4 \
  --scenario stand >"$check/simulate.log" 2>&1
wait "$record_pid" || { cat "$check/record.err"; echo "footctl.exe record failed" >&2; exit 1; }
trap stop_wine EXIT
windows_path=$(tr -d '\r' <"$check/record.out")
linux_path=$(winepath -u "$windows_path" 2>/dev/null)
wine "$check/station/footctl.exe" inspect --json "$windows_path" | tr -d '\r' >"$check/inspect-windows.json"
"$native_footctl" inspect --json "$linux_path" >"$check/inspect-linux.json"
python3 - "$linux_path" "$check/station/assets/yalidian" "$check/inspect-windows.json" "$check/inspect-linux.json" <<'PY'
import json, os, struct, sys
path, data_folder, windows_report, linux_report = sys.argv[1:]
fail = lambda why: sys.exit(f"windows data file {path}: {why}")
if os.path.dirname(path) != data_folder:
    fail(f"not in the Windows data folder {data_folder}")
raw = open(path, "rb").read()
if not raw.endswith(b"}\r\n") or raw.count(b"\r") != 1 or raw.count(b"\n") != 1:
    fail(f"is not one line ending in CR LF (ends {raw[-4:]!r})")
members = ["posX", "posY", "sum", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "textureX", "textureY"]
recording = json.loads(raw)
if list(recording) != ["zuoList", "youList"]:
    fail(f"holds {list(recording)}")
for name, samples in recording.items():
    if any(list(s) != members for s in samples):
        fail(f"a sample of {name} is not the nine members in order")
left, right = len(recording["zuoList"]), len(recording["youList"])
if left != right or left < 100 or not any(s["sum"] > 0 for s in recording["zuoList"]):
    fail(f"holds {left} and {right} samples, loaded: {any(s['sum'] > 0 for s in recording['zuoList'])}")
reports = [json.load(open(f)) for f in (windows_report, linux_report)]
for r in reports:
    r.pop("file")
if reports[0] != reports[1]:
    fail(f"reads differently on Windows {reports[0]} and on Linux {reports[1]}")
if reports[1]["samples"] != {"left": left, "right": right}:
    fail(f"the station's reader finds {reports[1]['samples']}, python's json {left} and {right}")
# The station's mean load is the mean of the loads as 32-bit floats, summed in order in double
# precision: python's reading of the same numbers must give it to the last bit.
f32 = lambda x: struct.unpack("<f", struct.pack("<f", x))[0]
for foot, name in (("left", "zuoList"), ("right", "youList")):
    mean = sum(f32(s["sum"]) for s in recording[name]) / len(recording[name])
    if mean != reports[1]["meanLoad"][foot]:
        fail(f"the {foot} mean load reads {reports[1]['meanLoad'][foot]} on Linux, {mean} in python")
print(f"windows data file: {left} samples per foot, CR LF, read alike on Windows and Linux: {reports[1]}")
PY

echo "windows: stage took $((SECONDS - started)) s"
