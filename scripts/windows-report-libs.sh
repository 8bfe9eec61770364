#!/usr/bin/env bash
# Builds what the trial report draws with on Windows, a second stage beside the Windows kit
# (scripts/windows-kit.sh) that leaves the kit and its key alone: zlib, libpng, pixman and cairo
# (PDF and PNG surfaces, cairo's own Win32 font backend: GDI draws the fonts the program registers
# from its fonts folder, so no FreeType or fontconfig is needed), as release DLLs for 64-bit
# Windows, from Debian's source packages of the very versions the machine has installed (fetched
# with apt-get source through the Windows build's own apt configuration), with Debian's mingw-w64.
#
#   bash scripts/windows-report-libs.sh           builds what is missing, then prints the folder
#   bash scripts/windows-report-libs.sh --print   prints the folder if it is complete, else fails
#
# Settings (environment): FOOTSTATION_KIT_CACHE (as the kit's: the folder goes there, named
# report-<key>), FOOTSTATION_KIT_BUILD (its work folder, removed after a complete build), JOBS
# (default 6). The key names every version, so a changed one builds a new folder beside the old.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/apt-source.sh"
source "$root/scripts/lib/kit-build.sh"

cache=${FOOTSTATION_KIT_CACHE:-/var/cache/footstation/windows-kit}
jobs=${JOBS:-6}
stage="windows report libraries"
triple=x86_64-w64-mingw32
# Raised when the build recipe below changes in a way that changes what it installs.
recipe=1

v_zlib=$(installed zlib1g-dev)
v_png=$(installed libpng-dev)
v_pixman=$(installed libpixman-1-dev)
v_cairo=$(installed libcairo2-dev)
v_gcc=$($triple-gcc-posix -dumpfullversion)
v_mingw=$(installed mingw-w64-x86-64-dev)
key="cairo$(plain "$v_cairo")-pixman$(plain "$v_pixman")-png$(plain "$v_png")-zlib$(plain "$v_zlib")"
key+="-gcc$v_gcc-mingw$(plain "$v_mingw")-r$recipe"
kit=$cache/report-$key

if [ -f "$kit/.complete" ]; then
  echo "$kit"; exit 0
fi
if [ "${1:-}" = "--print" ]; then
  echo "no complete set of the report's Windows libraries at $kit (bash scripts/windows-report-libs.sh builds it)" >&2
  exit 1
fi

# One build at a time (CI runs and developers share the kit cache): a second waits, then finds
# the folder complete.
mkdir -p "$cache"
exec 9>"$cache/report-$key.lock"
flock 9
if [ -f "$kit/.complete" ]; then
  echo "$kit"; exit 0
fi

work=${FOOTSTATION_KIT_BUILD:-$cache/build}/report-$key
stamps=$work/stamps
meta=$kit/share/footstation-kit
mkdir -p "$work/src" "$stamps" "$meta" "$kit/lib/pkgconfig"
echo "windows report libraries: building $kit (work in $work, $jobs jobs)" >&2

# The source of the installed version; where Debian's registry no longer serves it (a security
# update superseded it), the newest source of the same upstream version, which the versions file
# names.
apt_source_setup "$work/apt"
fetched=()
source_of() { # SOURCE-PACKAGE INSTALLED-VERSION DEST
  local package=$1 version=$2 offered
  offered=$(apt-cache "${apt_options[@]}" showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p')
  if ! grep -qxF "$version" <<<"$offered"; then
    offered=$(grep -F "${version%-*}-" <<<"$offered" | sort -V | tail -1)
    [ -n "$offered" ] || { echo "windows report libraries: Debian serves no source of $package ${version%-*}" >&2; exit 1; }
    echo "windows report libraries: $package $version is installed; its source is no longer served, building $offered" >&2
    version=$offered
  fi
  fetched+=("$package $version")
  debian_source "$package" "$version" "$3"
}
source_of zlib "$v_zlib" "$work/src/zlib"
source_of libpng1.6 "$v_png" "$work/src/libpng"
source_of pixman "$v_pixman" "$work/src/pixman"
source_of cairo "$v_cairo" "$work/src/cairo"

# Autotools builds see the folder's own libraries alone, never the machine's.
export PKG_CONFIG_LIBDIR=$kit/lib/pkgconfig PKG_CONFIG_PATH="" PKG_CONFIG_SYSROOT_DIR=""
cross=(--host=$triple --prefix="$kit" --enable-shared --disable-static
  CC=$triple-gcc-posix CPPFLAGS="-I$kit/include" LDFLAGS="-L$kit/lib" CFLAGS="-O2")

build_zlib() {
  # zlib's CMake build as zlib1.dll. Debian's source drops win32/, whose resource file (the
  # DLL's version information) the build names: one written here stands in. A DLL, because
  # libtool links a shared libpng and cairo only against a shared zlib (else it builds them static).
  local v=${v_zlib#*:}; v=${v%%[-.][a-z]*}
  mkdir -p "$work/src/zlib/win32"
  cat >"$work/src/zlib/win32/zlib1.rc" <<EOF
1 VERSIONINFO
FILEVERSION ${v//./,},0
PRODUCTVERSION ${v//./,},0
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904E4"
    BEGIN
      VALUE "FileDescription", "zlib data compression library\0"
      VALUE "FileVersion", "$v\0"
      VALUE "ProductName", "zlib\0"
    END
  END
END
EOF
  cmake -S "$work/src/zlib" -B "$work/build/zlib" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$kit" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-compilers.cmake" -DINSTALL_PKGCONFIG_DIR="$kit/lib/pkgconfig"
  cmake --build "$work/build/zlib" -j "$jobs" --target zlib zlibstatic
  cmake --install "$work/build/zlib" --strip
  # -lz (zlib.pc, libpng's and cairo's configure) finds the DLL's import library by this name;
  # the static archive must not be found in its place.
  mv "$kit/lib/libzlib.dll.a" "$kit/lib/libz.dll.a"
  rm -f "$kit/lib/libzlibstatic.a"
}
build_autotools() { # NAME CONFIGURE-ARGS...: configure, build, install (the sources' own Makefiles)
  local name=$1; shift
  rm -rf "$work/build/$name"; mkdir -p "$work/build/$name"; cd "$work/build/$name"
  "$work/src/$name/configure" "${cross[@]}" "$@"
}
build_libpng() {
  build_autotools libpng --disable-tests --disable-tools
  make -j "$jobs"
  make install
}
build_pixman() {
  build_autotools pixman --disable-gtk --disable-libpng --disable-openmp
  make -C pixman -j "$jobs"
  make -C pixman install
  make install-pkgconfigDATA
}
build_cairo() {
  # The library alone (src/): no tests, perf tools or boilerplate; no X11, no fontconfig or
  # FreeType (the Win32 font backend draws the text), no script or trace interpreters.
  # Debian's patches touch configure.ac and Makefile.am (maintainer mode, Linux symbol export,
  # perf tools), none of which this build uses: the released configure and Makefile.in are made
  # newer than them, so make does not ask for automake.
  (cd "$work/src/cairo" && touch aclocal.m4 && sleep 1 && touch configure config.h.in &&
    find . -name Makefile.in -exec touch {} +)
  build_autotools cairo --enable-win32 --enable-win32-font --enable-png --enable-pdf --enable-ps=no \
    --enable-svg=no --enable-script=no --enable-interpreter=no --enable-trace=no --enable-ft=no --enable-fc=no \
    --enable-xlib=no --enable-xlib-xrender=no --enable-xcb=no --enable-gobject=no --enable-full-testing=no \
    --enable-gtk-doc=no CFLAGS="-O2 -Wp,-U_FORTIFY_SOURCE"  # its own -D_FORTIFY_SOURCE needs libssp, which libtool does not link in a DLL
  make -C src -j "$jobs"
  make -C src install
}

started=$SECONDS
module zlib build_zlib
module libpng build_libpng
module pixman build_pixman
module cairo build_cairo
{
  echo "key $key"
  echo "installed: cairo $v_cairo pixman $v_pixman libpng $v_png zlib $v_zlib"
  echo "built from Debian's sources: ${fetched[*]}"
  echo "mingw-w64 $v_mingw gcc $v_gcc posix"
} >"$meta/versions"
echo "$key" >"$kit/.complete"
echo "windows report libraries: complete in $(du -sh "$kit" | cut -f1) ($((SECONDS - started)) s this run)" >&2
[ "${FOOTSTATION_KIT_KEEP_WORK:-0}" = 1 ] || rm -rf "$work"
echo "$kit"
