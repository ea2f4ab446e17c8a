#!/usr/bin/env bash
# Runs a test program on a private X server with a window manager, so that what only a real
# desktop does (placement, frames, captions) can be checked. Exits 77 (skipped) without them.
set -u
for tool in Xvfb openbox xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the descriptor.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
  echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

# The tests start only once the window manager has the screen; without it a test would fail on
# something else.
. "$(dirname "$0")/../../scripts/lib/window-manager.sh"
HOME="$work" start_window_manager "$work/openbox.log" || exit 1
pids+=("$wm_pid")

QT_QPA_PLATFORM=xcb "$@"
