#!/bin/bash
# Runs one GUI test on a virtual X display of its own: tests that run side by side then never take
# each other's keyboard focus (a key pressed in one window went nowhere while another test's window
# was the active one). Xvfb picks a free display itself (-displayfd), so parallel starts do not race.
# Usage: own_display.sh <command> [argument...]
set -u
# Xvfb writes the display's number once it takes connections.
exec {from_xvfb}< <(exec Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp -noreset 2>/dev/null)
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null' EXIT
if ! read -r -t 30 number <&"$from_xvfb" || [[ -z "$number" ]]; then
  echo "own_display.sh: the virtual X server did not start" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
