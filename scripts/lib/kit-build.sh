# What the Windows kit's build scripts share (scripts/windows-kit.sh, scripts/windows-report-libs.sh):
# the versions of installed packages, Debian source packages fetched into a work folder, and
# modules built once each with a stamp, their time and size recorded. Globals the caller sets:
# work (sources and build trees), stamps (a folder of stamps), kit (the install prefix), meta
# (where modules.tsv goes).

installed() { # the source version of an installed binary package (a binNMU's +bN dropped)
  dpkg-query -W -f='${Version}' "$1" 2>/dev/null | sed -E 's/\+b[0-9]+$//' ||
    { echo "windows kit: needs the package $1 installed (scripts/install-deps.sh)" >&2; exit 1; }
}

plain() { echo "${1#*:}" | tr -c 'A-Za-z0-9.+\n-' '_'; } # no epoch, nothing a path minds

debian_source() { # PACKAGE VERSION DEST
  local package=$1 version=$2 dest=$3 unpacked
  [ -d "$dest" ] && [ -n "$(ls -A "$dest" 2>/dev/null)" ] && return 0
  [ -n "${apt_dir:-}" ] || apt_source_setup "$work/apt"
  rm -rf "$work/dl-$package"
  apt_source "$package=$version" "$work/dl-$package"
  unpacked=$(find "$work/dl-$package" -mindepth 1 -maxdepth 1 -type d | head -1)
  [ -n "$unpacked" ] || { echo "${stage:-windows kit}: the source package $package=$version unpacked nothing" >&2; return 1; }
  rm -rf "$dest"; mv "$unpacked" "$dest"; rm -rf "$work/dl-$package"
}

# Each module builds once: a stamp records it, so an interrupted build resumes at the module it
# stopped in. Its log is in WORK/NAME.log.
module() { # NAME COMMAND...
  local name=$1; shift
  [ -f "$stamps/$name" ] && return 0
  local started=$SECONDS before after
  before=$(du -sk "$kit" | cut -f1)
  echo "${stage:-windows kit}: $name" >&2
  # In a subshell of its own with -e: a failing step stops the module (an `if` would not).
  (set -e; "$@") >"$work/$name.log" 2>&1 &
  if ! wait $!; then
    tail -40 "$work/$name.log" >&2
    echo "${stage:-windows kit}: $name failed; its log: $work/$name.log" >&2
    exit 1
  fi
  after=$(du -sk "$kit" | cut -f1)
  printf '%s\t%d s\t%d KiB\n' "$name" $((SECONDS - started)) $((after - before)) >>"$meta/modules.tsv"
  echo "${stage:-windows kit}: $name took $((SECONDS - started)) s, installed $(((after - before) / 1024)) MiB" >&2
  touch "$stamps/$name"
}
