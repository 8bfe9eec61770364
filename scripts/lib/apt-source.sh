# Fetches Debian source packages with apt-get source through an apt configuration of its own,
# whose deb-src entries mirror the machine's deb entries: the machine's apt setup is left
# untouched. Sourced by the Windows build scripts.
#
#   apt_source_setup DIR          once: writes the configuration into DIR and runs apt-get update
#   apt_source PACKAGE=VERSION TO  downloads the source package into TO and unpacks it there
#                                  (dpkg-source applies Debian's patches); prints nothing on success

apt_source_setup() {
  apt_dir=$1
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  shopt -s nullglob
  for f in /etc/apt/sources.list.d/*.sources; do
    sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$f" >"$apt_dir/sources.list.d/$(basename "$f").list"
  done
  shopt -u nullglob
  apt_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=$(id -un)")
  # An entry without sources (a third-party repository) fails its part of the update alone; the
  # fetch says whether the source package was found.
  apt-get "${apt_options[@]}" -q update >"$apt_dir/update.log" 2>&1 || true
}

apt_source() {
  local wanted=$1 to=$2 log
  mkdir -p "$to"
  log=$apt_dir/source-${wanted%%=*}.log
  (cd "$to" && apt-get "${apt_options[@]}" -q source "$wanted" >"$log" 2>&1) || {
    cat "$apt_dir/update.log" "$log" >&2
    echo "the source package $wanted could not be fetched from Debian's registry (needs the network and deb entries in /etc/apt)" >&2
    return 1
  }
}

# fetch_source PACKAGE VERSION FOLDER CHECK: unpacks the source package into FOLDER unless
# FOLDER/CHECK is there (the apt configuration goes beside FOLDER, made once per run).
fetch_source() {
  local package=$1 version=$2 dir=$3 check=$4 unpack extracted
  [ -f "$dir/$check" ] && return 0
  echo "fetching the $package $version source package"
  [ -n "${apt_dir:-}" ] || apt_source_setup "$(dirname "$dir")/apt"
  unpack=$(dirname "$dir")/unpack-$package
  rm -rf "$dir" "$unpack"
  apt_source "$package=$version" "$unpack"
  extracted=("$unpack"/*/)
  mv "${extracted[0]%/}" "$dir"
  rm -rf "$unpack"
}

# The Linux-only libraries the station's core needs, for a Windows build: Debian ships simdjson
# and FFTW for Linux only, so their source packages of the very versions installed are fetched
# into DEPS once and compiled by the cross build (cmake/cross_dependencies.cmake): simdjson's
# single-file form and FFTW's own CMake build. Sets simdjson_dir and fftw_dir; fails when a source
# there is not the installed version (the Windows build must read with the libraries the Linux
# build reads with). Also makes SQLite's single-file form from its source package (sets
# sqlite_dir).
windows_core_sources() { # DEPS
  local deps=$1 version
  version=$(dpkg-query -W -f='${Version}' libsimdjson-dev)
  simdjson_dir=$deps/simdjson-$version
  fetch_source simdjson "$version" "$simdjson_dir" singleheader/simdjson.cpp
  cmp -s "$simdjson_dir/singleheader/simdjson.h" /usr/include/simdjson.h ||
    { echo "the simdjson source in $simdjson_dir is not the installed version" >&2; return 1; }
  version=$(dpkg-query -W -f='${Version}' libfftw3-dev)
  fftw_dir=$deps/fftw3-$version
  fetch_source fftw3 "$version" "$fftw_dir" CMakeLists.txt
  cmp -s "$fftw_dir/api/fftw3.h" /usr/include/fftw3.h ||
    { echo "the FFTW source in $fftw_dir is not the installed version" >&2; return 1; }
  # SQLite (the catalogue of subjects and trials): its source tree makes the single-file form
  # (sqlite3.c, with tclsh), which the cross build compiles.
  version=$(dpkg-query -W -f='${Version}' libsqlite3-dev)
  local sqlite_tree=$deps/sqlite3-$version
  sqlite_dir=$deps/sqlite3-amalgamation-$version
  if [ ! -f "$sqlite_dir/sqlite3.c" ]; then
    fetch_source sqlite3 "$version" "$sqlite_tree" configure
    rm -rf "$sqlite_dir.build" && mkdir -p "$sqlite_dir.build"
    (cd "$sqlite_dir.build" && "$sqlite_tree/configure" --disable-tcl >configure.log 2>&1 &&
      make sqlite3.c >make.log 2>&1) ||
      { cat "$sqlite_dir.build"/*.log >&2; echo "could not make SQLite's single-file form from $sqlite_tree (needs tclsh)" >&2; return 1; }
    mkdir -p "$sqlite_dir"
    cp "$sqlite_dir.build/sqlite3.c" "$sqlite_dir.build/sqlite3.h" "$sqlite_dir/"
    rm -rf "$sqlite_dir.build"
  fi
  [ "$(grep -m1 '^#define SQLITE_VERSION ' "$sqlite_dir/sqlite3.h")" = "$(grep -m1 '^#define SQLITE_VERSION ' /usr/include/sqlite3.h)" ] ||
    { echo "the SQLite source in $sqlite_dir is not the installed version" >&2; return 1; }
}
