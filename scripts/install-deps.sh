#!/usr/bin/env bash
# Installs what the station needs to build, run and test on Debian 12, as root (or through sudo).
# Does nothing when everything is there already.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config python3
  # station core
  libsimdjson-dev libglm-dev libfftw3-dev libsqlite3-dev
  # the catalogue on a clinic's server (libpq), and the server the tests start of their own
  libpq-dev postgresql-15 openssl
  # trial reports (PDF through cairo; poppler-utils reads them back in the tests)
  libcairo2-dev poppler-utils
  # tests, benchmarks, fuzzing
  googletest libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev clang libclang-rt-14-dev
  python3-numpy python3-scipy
  # media
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libx264-dev ffmpeg libturbojpeg0-dev
  # Qt application
  qt6-base-dev qt6-declarative-dev qt6-quick3d-dev qt6-shadertools-dev qt6-charts-dev qt6-multimedia-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-shapes qml6-module-qtquick-window
  qml6-module-qtqml-workerscript qml6-module-qtcharts qml6-module-qtmultimedia qml6-module-qttest
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav libgl1-mesa-dri xvfb xauth
  # Windows cross-build of the core, run under Wine
  # (dpkg-dev unpacks the simdjson source package that the cross build compiles)
  g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev
  # (tcl makes SQLite's single-file source for that build)
  tcl
  # the Windows application: its kit (nasm for x264's and libjpeg-turbo's assembly), installer,
  # zip, the font it ships, and the screenshots' check under Wine
  nasm nsis zip fonts-dejavu-core fonts-wqy-microhei python3-pil
  # (zstd unpacks a ready-made kit from the shared folder)
  zstd
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
