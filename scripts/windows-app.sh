#!/usr/bin/env bash
# Cross-builds the whole station for 64-bit Windows against the Windows kit (scripts/windows-kit.sh)
# and packages it, into build-windows-app/:
#   footstation.exe and footctl.exe (preset windows-app-cross, media layer included);
#   Footstation/                                  the program's folder (scripts/windows-deploy.py);
#   Footstation-Setup-<version>.exe               the installer (packaging/footstation.nsi);
#   Footstation-<version>-windows-x64.zip         the same folder, for those who do not install.
# Arguments go to cmake. Environment: JOBS (default 4), and the kit's settings
# (FOOTSTATION_KIT_CACHE); the kit must be complete: this script never builds it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-windows-app
source scripts/lib/apt-source.sh
bash scripts/install-deps.sh

kit=$(bash scripts/windows-kit.sh --print) || exit 1
export FOOTSTATION_WINDOWS_KIT=$kit
# The trial report's libraries, a second stage beside the kit (built here once, a few minutes).
report_libs=$(JOBS=${JOBS:-4} bash scripts/windows-report-libs.sh)
export FOOTSTATION_WINDOWS_REPORT_LIBS=$report_libs
started=$SECONDS
mkdir -p "$build"
windows_core_sources "$build/deps"

echo "== windows app: build against $kit"
cmake --preset windows-app-cross -DFOOTSTATION_SIMDJSON_SOURCE_DIR="$simdjson_dir/singleheader" \
  -DFOOTSTATION_FFTW_SOURCE_DIR="$fftw_dir" -DFOOTSTATION_SQLITE_SOURCE_DIR="$sqlite_dir" -DFOOTSTATION_REPORT=ON "$@" \
  >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
# What ships; the GUI tests are built by scripts/test-windows-app.sh, the core's tests by
# scripts/test-windows.sh (the media layer's tests drive footctl through POSIX process calls and
# are not built for Windows).
cmake --build "$build" -j "${JOBS:-4}" --target footstation footctl

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
folder=$build/Footstation
echo "== windows app: the program's folder"
python3 scripts/windows-deploy.py --kit "$kit" --lib-dir "$report_libs/bin" --qml-dir app/qml --out "$folder" \
  "$build/app/footstation.exe" "$build/tools/footctl.exe"
cp packaging/README-windows.txt "$folder/README.txt"
cp /usr/share/doc/fonts-dejavu-core/copyright "$folder/fonts/LICENSE.txt"
cp /usr/share/doc/fonts-wqy-microhei/copyright "$folder/fonts/LICENSE-wqy-microhei.txt"

echo "== windows app: installer and zip"
# The uninstaller deletes exactly the files installed, deepest folders last.
files=$build/installed-files.nsh
(cd "$folder" && find . -type f | sort | sed -E 's|^\./||; s|/|\\|g; s|.*|Delete "$INSTDIR\\&"|'
 cd "$folder" && find . -mindepth 1 -type d | sort -r | sed -E 's|^\./||; s|/|\\|g; s|.*|RMDir "$INSTDIR\\&"|') >"$files"
setup=$build/Footstation-Setup-$version.exe
rm -f "$setup"
makensis -V2 -DVERSION="$version" -DSOURCE="$folder" -DFILES="$files" -DOUTFILE="$setup" \
  packaging/footstation.nsi >"$build/makensis.log" 2>&1 || { cat "$build/makensis.log"; exit 1; }
zip_file=$build/Footstation-$version-windows-x64.zip
rm -f "$zip_file"
(cd "$build" && zip -qr -9 "$zip_file" Footstation)
echo "windows app: $(du -sh "$folder" | cut -f1) folder, installer $(du -h "$setup" | cut -f1) ($setup)," \
  "zip $(du -h "$zip_file" | cut -f1); $((SECONDS - started)) s"
