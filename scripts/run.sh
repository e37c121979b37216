#!/usr/bin/env bash
# Sets up and builds DOVRO, then starts it. Without a display it starts a virtual one (Xvfb).
usage() {
  cat <<'EOF_USAGE'
usage: scripts/run.sh
  Installs what is missing (scripts/setup.sh), builds, and starts DOVRO. With DISPLAY set it opens
  on that display; without one it starts Xvfb on a free display, says which, and stops it when the
  app quits (take a screenshot with: DISPLAY=:N import -window root shot.png).
EOF_USAGE
}
case "${1:-}" in
  "") ;;
  -h | --help) usage; exit 0 ;;
  *) usage >&2; exit 2 ;;
esac
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

app=build/release/src/dovro
# On a desktop the app runs in the user's own session, screen reader bridge included.
if [ -n "${DISPLAY:-}" ]; then
  echo "run: starting DOVRO on display $DISPLAY"
  exec "$app"
fi

# Headless: no session bus here, and an autolaunched one can stall WebKit for minutes; nobody
# listens for the accessibility bridge; the file chooser keeps its settings in memory.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory

# Xvfb picks a free display itself and writes its number once it accepts clients. Reading it from
# a pipe waits for exactly that; should Xvfb end first, the pipe closes and the read ends empty
# (the time limit only guards against a hang).
work=$(mktemp -d)
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
number=
read -r -t 180 number <"$work/display" || true
if ! [[ "$number" =~ ^[0-9]+$ ]]; then
  echo "run: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

echo "run: no DISPLAY, so a virtual X server (Xvfb) serves display :$number" \
  "(screenshot: DISPLAY=:$number import -window root shot.png)"
echo "run: starting DOVRO on display :$number"
status=0
DISPLAY=:$number "$app" || status=$?
exit "$status"
