#!/bin/bash
# The accessibility suite: the real window on an X display and an accessibility bus of its own,
# read and driven through AT-SPI by tree_test.py. Stops everything it started, by process id.
#   tests/a11y/run.sh [BINARY]      (default: build/release/src/dovro)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "${1:-$here/../../build/release/src/dovro}")
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: Xvfb picks a free number and writes it once it accepts clients.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 60 number <&"$display_fd" || { echo "a11y: Xvfb never reported a display" >&2; exit 1; }
export DISPLAY=":$number"

# A session bus of its own, and the accessibility bus on it. The other suites keep the app off
# any bus; this one needs both.
unset NO_AT_BRIDGE
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
pids+=($!)

PYTHONWARNINGS=ignore DOVRO_BINARY="$binary" /usr/bin/python3 "$here/tree_test.py"
PYTHONWARNINGS=ignore DOVRO_BINARY="$binary" /usr/bin/python3 "$here/large_input_test.py"
