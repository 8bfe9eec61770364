#!/usr/bin/env bash
# Builds the Windows kit that the Windows application is cross-built against: Qt 6.4.2 (qtbase,
# qtshadertools, qtdeclarative with Quick Controls, qtmultimedia, qtquick3d without its assimp
# importer, qtcharts), FFmpeg with libx264 and libjpeg-turbo, all as release DLLs for 64-bit Windows,
# built here from source with Debian's mingw-w64 (GCC 12, posix threads) and the host's Qt 6.4.2
# as QT_HOST_PATH (its moc, rcc, qmlcachegen, qsb… run on this machine).
#
#   bash scripts/windows-kit.sh            unpacks or builds what is missing, then prints the kit's folder
#   bash scripts/windows-kit.sh --print    prints the kit's folder if that kit is complete, else fails
#   bash scripts/windows-kit.sh --unpack   prints the kit's folder if it is complete or could be
#                                          unpacked from the shared folder, else fails (builds nothing)
#
# Settings (environment):
#   FOOTSTATION_KIT_CACHE    folder of kits, one per key (default /var/cache/footstation/windows-kit)
#   FOOTSTATION_KIT_SHARED   folder of ready-made kits, each as kit-<key>.tar.zst (tar of the kit's
#                            folder made from the kit cache, zstd): a kit whose key is this
#                            machine's is unpacked from there instead of built (default
#                            ../shared/windows-kit beside the project)
#   FOOTSTATION_QT_SOURCES   folder holding qtdeclarative, qtquick3d and qtcharts at the tag v6.4.2,
#                            each as a git repository (bare or not, NAME or NAME.git) or as a tarball
#                            NAME-everywhere-src-6.4.2.tar.xz (default /var/cache/footstation/qt-sources)
#   FOOTSTATION_KIT_BUILD    folder of the sources and build trees while a kit is built, one per
#                            key (default: build/ in FOOTSTATION_KIT_CACHE)
#   JOBS                     parallel compile jobs (default 6)
#   FOOTSTATION_KIT_KEEP_WORK=1  keeps the sources and build trees after a complete build
#
# The other sources are Debian's source packages of the very versions the machine has installed
# (qt6-base, qt6-shadertools, qt6-multimedia, ffmpeg, x264, libjpeg-turbo), fetched with apt-get
# source; Debian's registry serves no source of qtdeclarative, qtquick3d or qtcharts. The kit's key
# names every version, so a changed version (or recipe) builds a new kit beside the old one; a
# complete kit is never rebuilt. Each module's build time and installed size go to
# KIT/share/footstation-kit/modules.tsv.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/apt-source.sh"
source "$root/scripts/lib/kit-build.sh"

cache=${FOOTSTATION_KIT_CACHE:-/var/cache/footstation/windows-kit}
qt_sources=${FOOTSTATION_QT_SOURCES:-/var/cache/footstation/qt-sources}
jobs=${JOBS:-6}
qt_version=6.4.2
triple=x86_64-w64-mingw32
# Raised when the build recipe below changes in a way that changes the kit.
recipe=1

v_qtbase=$(installed qt6-base-dev)
v_shadertools=$(installed qt6-shadertools-dev)
v_multimedia=$(installed qt6-multimedia-dev)
v_ffmpeg=$(installed libavcodec-dev)
v_x264=$(installed libx264-dev)
v_jpeg=$(installed libjpeg62-turbo-dev)
v_gcc=$($triple-g++-posix -dumpfullversion)
v_mingw=$(installed mingw-w64-x86-64-dev)
case $v_qtbase in "$qt_version"+*|"$qt_version"-*) ;; *)
  echo "windows kit: the host Qt is $v_qtbase; this kit needs the host Qt $qt_version" >&2; exit 1 ;;
esac
key="qt$qt_version-qtbase$(plain "$v_qtbase")-shadertools$(plain "$v_shadertools")-multimedia$(plain "$v_multimedia")"
key+="-ffmpeg$(plain "$v_ffmpeg")-x264$(plain "$v_x264")-jpeg$(plain "$v_jpeg")-gcc$v_gcc-mingw$(plain "$v_mingw")-r$recipe"
kit=$cache/$key
shared=${FOOTSTATION_KIT_SHARED:-$root/../shared/windows-kit}

# A ready-made kit of this very key: unpacked into a folder beside its place, then moved there, so
# an interrupted unpack leaves no half kit. The kit is not relocatable (Qt's files name the folder
# it was built in), so a kit cache other than the one it was made in is refused.
unpack_shared() {
  local archive=$shared/kit-$key.tar.zst tmp built
  [ -f "$archive" ] || return 1
  command -v zstd >/dev/null || { echo "windows kit: needs zstd to unpack $archive (scripts/install-deps.sh)" >&2; return 1; }
  mkdir -p "$cache"
  # One unpack at a time (CI runs share the kit cache): a second waits, then finds the kit there.
  exec 9>"$cache/$key.lock"
  flock 9
  [ -f "$kit/.complete" ] && return 0
  echo "windows kit: unpacking $archive" >&2
  tmp=$(mktemp -d "$cache/.unpack-XXXXXX")
  if ! zstd -dc -- "$archive" | tar -x -C "$tmp"; then
    rm -rf "$tmp"; echo "windows kit: $archive did not unpack" >&2; return 1
  fi
  if [ "$(cat "$tmp/$key/.complete" 2>/dev/null)" != "$key" ]; then
    rm -rf "$tmp"; echo "windows kit: $archive holds no complete kit $key" >&2; return 1
  fi
  built=$(sed -n 's|^set(__qt_initially_configured_toolchain_file "\(.*\)/share/footstation-kit/windows-kit.cmake")|\1|p' \
    "$tmp/$key/lib/cmake/Qt6/qt.toolchain.cmake" 2>/dev/null | head -1)
  if [ -n "$built" ] && [ "$built" != "$kit" ]; then
    rm -rf "$tmp"
    echo "windows kit: $archive was built in $built and cannot move to $kit (set FOOTSTATION_KIT_CACHE=$(dirname "$built"))" >&2
    return 1
  fi
  rm -rf "$kit"; mv "$tmp/$key" "$kit"; rm -rf "$tmp"
  echo "windows kit: unpacked $(du -sh "$kit" | cut -f1) into $kit" >&2
}

if [ "${1:-}" = "--print" ]; then
  [ -f "$kit/.complete" ] || { echo "no complete Windows kit at $kit (bash scripts/windows-kit.sh builds it)" >&2; exit 1; }
  echo "$kit"; exit 0
fi
if [ -f "$kit/.complete" ] || unpack_shared; then
  echo "$kit"; exit 0
fi
if [ "${1:-}" = "--unpack" ]; then
  echo "no complete Windows kit at $kit, and none of this key to unpack from $shared (bash scripts/windows-kit.sh builds it)" >&2
  exit 1
fi

work=${FOOTSTATION_KIT_BUILD:-$cache/build}/$key
stamps=$work/stamps
meta=$kit/share/footstation-kit
mkdir -p "$work/src" "$stamps" "$meta"
echo "windows kit: building $kit (work in $work, $jobs jobs)" >&2

# --- sources ----------------------------------------------------------------------------------
# Fails before anything is built when a source cannot be had, saying which and where it looked.
qt_repo_source() { # NAME DEST: exports NAME at v6.4.2 into DEST
  local name=$1 dest=$2 dir tarball
  [ -f "$dest/CMakeLists.txt" ] && return 0
  for dir in "$qt_sources/$name" "$qt_sources/$name.git"; do
    if [ -d "$dir" ] && git -C "$dir" rev-parse -q --verify "v$qt_version^{commit}" >/dev/null 2>&1; then
      rm -rf "$dest"; mkdir -p "$dest"
      git -C "$dir" archive "v$qt_version" | tar -x -C "$dest"
      return 0
    fi
  done
  for tarball in "$qt_sources/$name-everywhere-src-$qt_version".tar.* "$qt_sources/$name-$qt_version".tar.*; do
    if [ -f "$tarball" ]; then
      rm -rf "$dest"; mkdir -p "$dest"
      tar -x -C "$dest" --strip-components=1 -f "$tarball"
      return 0
    fi
  done
  echo "windows kit: no source of $name $qt_version: put a clone of https://github.com/qt/$name (with the tag" \
    "v$qt_version) or $name-everywhere-src-$qt_version.tar.xz into $qt_sources, or set FOOTSTATION_QT_SOURCES" >&2
  return 1
}
missing=0
for name in qtdeclarative qtquick3d qtcharts; do
  qt_repo_source "$name" "$work/src/$name" || missing=1
done
[ "$missing" -eq 0 ] || exit 1
debian_source qt6-base "$v_qtbase" "$work/src/qtbase"
debian_source qt6-shadertools "$v_shadertools" "$work/src/qtshadertools"
debian_source qt6-multimedia "$v_multimedia" "$work/src/qtmultimedia"
debian_source x264 "$v_x264" "$work/src/x264"
debian_source libjpeg-turbo "$v_jpeg" "$work/src/libjpeg-turbo"
debian_source ffmpeg "$v_ffmpeg" "$work/src/ffmpeg"

# --- building ---------------------------------------------------------------------------------

toolchain=$meta/windows-kit.cmake
cp "$root/cmake/windows-kit.cmake" "$root/cmake/mingw-w64-compilers.cmake" "$meta/"
common_cmake=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$kit")
qt_module_cmake=("${common_cmake[@]}" -DFOOTSTATION_WINDOWS_KIT="$kit" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF)

build_qtbase() {
  # Debian's qtbase is trimmed (+dfsg: no bundled sqlite, wintab or iaccessible2) and its cross
  # patch turns androiddeployqt on; the bundled zlib, png, jpeg, freetype, harfbuzz, pcre2 and
  # double-conversion are built in, since the machine's copies are Linux builds.
  cmake -S "$work/src/qtbase" -B "$work/build/qtbase" "${qt_module_cmake[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DBUILD_SHARED_LIBS=ON -DINPUT_opengl=dynamic \
    -DFEATURE_sql=OFF -DFEATURE_tabletevent=OFF -DFEATURE_androiddeployqt=OFF -DFEATURE_pkg_config=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_openssl=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
  cmake --build "$work/build/qtbase" -j "$jobs"
  cmake --install "$work/build/qtbase"
}
build_qt_module() { # NAME EXTRA-CMAKE-ARGS...
  local name=$1; shift
  "$kit/bin/qt-cmake" -S "$work/src/$name" -B "$work/build/$name" "${qt_module_cmake[@]}" "$@"
  cmake --build "$work/build/$name" -j "$jobs"
  cmake --install "$work/build/$name"
}
build_qtmultimedia() {
  # Media Foundation: mingw's import libraries and headers have lower-case names, which CMake's
  # find module and Qt's sources (Mfidl.h, "QUrl.h"…) do not find on a case-sensitive disk; a
  # folder of links with the names they look for is enough.
  local links=$work/build/wmf-include lib=/usr/$triple/lib inc=/usr/$triple/include h
  mkdir -p "$links"
  for h in Mferror.h Mfidl.h Mfreadwrite.h Wmcodecdsp.h Dbt.h InitGuid.h Functiondiscoverykeys_devpkey.h \
    Mfapi.h Mfobjects.h Propvarutil.h Ks.h Ksmedia.h Shlwapi.h; do
    [ -f "$inc/${h,,}" ] && ln -sf "$inc/${h,,}" "$links/$h"
  done
  ln -sf "$kit/include/QtCore/qurl.h" "$links/QUrl.h"
  # Two backends: Media Foundation (Windows' own) and FFmpeg on the kit's FFmpeg, which the
  # station chooses (its review seeks exactly with it); FFmpeg's plugin reaches the camera through
  # Media Foundation as well.
  build_qt_module qtmultimedia -DFEATURE_ffmpeg=ON -DFEATURE_gstreamer=OFF \
    -DWMF_MF_LIBRARY="$lib/libmf.a" -DWMF_MFUUID_LIBRARY="$lib/libmfuuid.a" -DWMF_MFPLAT_LIBRARY="$lib/libmfplat.a" \
    -DWMF_MFCORE_LIBRARY="$lib/libmfcore.a" -DWMF_PROPSYS_LIBRARY="$lib/libpropsys.a" \
    -DWMF_STRMIIDS_LIBRARY="$lib/libstrmiids.a" -DWMF_AMSTRMID_LIBRARY="$lib/libamstrmid.a" \
    -DWMF_DMOGUIDS_LIBRARY="$lib/libdmoguids.a" -DWMF_OLE32_LIBRARY="$lib/libole32.a" \
    -DWMF_OLEAUT32_LIBRARY="$lib/liboleaut32.a" -DWMF_MSDMO_LIBRARY="$lib/libmsdmo.a" \
    -DCMAKE_CXX_FLAGS="-I$links" -DCMAKE_C_FLAGS="-I$links"
}
build_x264() {
  rm -rf "$work/build/x264"; mkdir -p "$work/build/x264"
  cd "$work/build/x264"
  CC=$triple-gcc-posix "$work/src/x264/configure" --host=$triple --cross-prefix=$triple- --prefix="$kit" \
    --enable-shared --disable-cli --enable-strip
  make -j "$jobs"
  make install
}
build_libjpeg_turbo() {
  cmake -S "$work/src/libjpeg-turbo" -B "$work/build/libjpeg-turbo" "${common_cmake[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=ON
  cmake --build "$work/build/libjpeg-turbo" -j "$jobs"
  cmake --install "$work/build/libjpeg-turbo" --strip
}
build_ffmpeg() {
  # What the station's media layer and Qt Multimedia's FFmpeg backend use: MP4 (mov) muxing and
  # demuxing, libx264 encoding, H.264 and MJPEG decoding, scaling, resampling, and libavdevice
  # (without devices), which Qt's find module requires; nothing is detected from the machine (its
  # libraries are Linux's).
  rm -rf "$work/build/ffmpeg"; mkdir -p "$work/build/ffmpeg"
  cd "$work/build/ffmpeg"
  PKG_CONFIG_LIBDIR="$kit/lib/pkgconfig" PKG_CONFIG_PATH="" "$work/src/ffmpeg/configure" \
    --prefix="$kit" --arch=x86_64 --target-os=mingw32 --cross-prefix=$triple- \
    --cc=$triple-gcc-posix --cxx=$triple-g++-posix --pkg-config=pkg-config --pkg-config-flags=--static \
    --enable-shared --disable-static --enable-gpl --enable-libx264 --disable-autodetect \
    --disable-programs --disable-doc --disable-avfilter --disable-postproc --disable-indevs --disable-outdevs \
    --disable-network --disable-everything --enable-swscale --enable-swresample \
    --enable-protocol=file --enable-muxer=mp4,mov --enable-demuxer=mov \
    --enable-encoder=libx264,mjpeg,rawvideo --enable-decoder=h264,mjpeg,rawvideo \
    --enable-parser=h264,mjpeg --enable-bsf=h264_mp4toannexb,extract_extradata,h264_metadata
  make -j "$jobs"
  make install
  # Windows loads DLLs from the program's folder; the import libraries stay in lib/.
}

started=$SECONDS
module qtbase build_qtbase
module x264 build_x264
module libjpeg-turbo build_libjpeg_turbo
module ffmpeg build_ffmpeg
module qtshadertools build_qt_module qtshadertools
# The station needs the whole of qtdeclarative, Quick Controls included; Quick 3D needs qml_debug on.
module qtdeclarative build_qt_module qtdeclarative
module qtmultimedia build_qtmultimedia
module qtquick3d build_qt_module qtquick3d -DFEATURE_quick3d_assimp=OFF -DFEATURE_system_assimp=OFF
module qtcharts build_qt_module qtcharts

{
  echo "key $key"
  echo "qt $qt_version qtbase $v_qtbase shadertools $v_shadertools multimedia $v_multimedia (Debian)"
  echo "qtdeclarative qtquick3d qtcharts v$qt_version (Qt's repositories)"
  echo "ffmpeg $v_ffmpeg x264 $v_x264 libjpeg-turbo $v_jpeg (Debian)"
  echo "mingw-w64 $v_mingw gcc $v_gcc posix"
} >"$meta/versions"
echo "$key" >"$kit/.complete"
echo "windows kit: complete in $(du -sh "$kit" | cut -f1) ($((SECONDS - started)) s this run)" >&2
[ "${FOOTSTATION_KIT_KEEP_WORK:-0}" = 1 ] || rm -rf "$work"
echo "$kit"
