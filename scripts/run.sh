#!/usr/bin/env bash
# Sets up and builds DOVRO, then starts it. Without a display it starts a virtual one (Xvfb :99).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

app=build/release/src/dovro
# On a desktop the app runs in the user's own session, screen reader bridge included.
if [ -n "${DISPLAY:-}" ]; then
  exec "$app"
fi

# Headless: no session bus here, and an autolaunched one can stall WebKit for minutes; nobody
# listens for the accessibility bridge; the file chooser keeps its settings in memory.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory

echo "No DISPLAY: starting Xvfb on :99 and running DOVRO there (screenshot: DISPLAY=:99 import -window root shot.png)"
Xvfb :99 -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  [ -e /tmp/.X11-unix/X99 ] && break
  sleep 0.1
done
status=0
DISPLAY=:99 "$app" || status=$?
exit "$status"
