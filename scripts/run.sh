#!/usr/bin/env bash
# Installs what is missing, builds Zabo and starts it. Without a display it starts a private X
# server with a window manager and a VNC server that only this machine can reach, protected by
# a password made for this run, and says how to connect.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
bash scripts/build.sh -DZABO_BUILD_TESTS=OFF -DZABO_BUILD_BENCH=OFF

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/zabo "$@"
fi

work=$(mktemp -d)
chmod 700 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb takes a free display number and writes it to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

# The window manager gives the focus back after a dialog and lets windows be moved. Zabo starts
# only once it has taken the screen, or the viewer could see an empty screen.
. scripts/lib/window-manager.sh
if start_window_manager "$work/openbox.log"; then
  pids+=("$wm_pid")
else
  echo "Zabo starts without a window manager." >&2
fi

# Other users of this machine can reach the loopback address too: a fresh password guards it.
# VNC passwords count eight characters.
password=$(head -c 256 /dev/urandom | LC_ALL=C tr -dc 'A-Za-z0-9' | cut -c1-8)
(umask 077 && x11vnc -storepasswd "$password" "$work/passwd" >/dev/null 2>&1)
x11vnc -display "$DISPLAY" -localhost -rfbauth "$work/passwd" -rfbport 5900 -autoport 5900 \
  -forever -shared -quiet >"$work/x11vnc.log" 2>&1 &
pids+=($!)
port=
for _ in $(seq 100); do
  port=$(sed -n 's/^PORT=\([0-9]*\)$/\1/p' "$work/x11vnc.log" | head -n1)
  [ -n "$port" ] && break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "The VNC server did not start:" >&2
  cat "$work/x11vnc.log" >&2
  exit 1
fi

echo "No display here: Zabo runs on a virtual one. Connect with 'vncviewer localhost:$port'" \
  "(from another machine: 'ssh -L $port:localhost:$port THIS-HOST' first), password: $password"
status=0
build/bin/zabo "$@" || status=$?
exit "$status"
