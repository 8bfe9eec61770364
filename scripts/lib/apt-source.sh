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
  local spec=$1 to=$2 log
  mkdir -p "$to"
  log=$apt_dir/source-${spec%%=*}.log
  (cd "$to" && apt-get "${apt_options[@]}" -q source "$spec" >"$log" 2>&1) || {
    cat "$apt_dir/update.log" "$log" >&2
    echo "the source package $spec could not be fetched from Debian's registry (needs the network and deb entries in /etc/apt)" >&2
    return 1
  }
}

# simdjson for a Windows build: Debian ships it for Linux only (a header and a .so); its source
# package holds the single-file form (singleheader/simdjson.cpp and simdjson.h), which the cross
# build compiles. Fetches the source of the very version installed into DEPS once and sets
# simdjson_dir; fails when the source there is not the installed version (the Windows build must
# read with the library the Linux build reads with).
simdjson_source() { # DEPS
  local deps=$1 version extracted
  version=$(dpkg-query -W -f='${Version}' libsimdjson-dev)
  simdjson_dir=$deps/simdjson-$version
  if [ ! -f "$simdjson_dir/singleheader/simdjson.cpp" ]; then
    echo "fetching the simdjson $version source package"
    rm -rf "$simdjson_dir"
    apt_source_setup "$deps/apt"
    apt_source "simdjson=$version" "$deps"
    extracted=("$deps"/simdjson-*/)
    [ "${extracted[0]%/}" = "$simdjson_dir" ] || mv "${extracted[0]%/}" "$simdjson_dir"
    rm -f "$deps"/simdjson_*
  fi
  cmp -s "$simdjson_dir/singleheader/simdjson.h" /usr/include/simdjson.h ||
    { echo "the simdjson source in $simdjson_dir is not the installed version" >&2; return 1; }
}
