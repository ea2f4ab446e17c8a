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

# The tests start only once the window manager has the screen: a window mapped before may never
# be managed, and a test would then fail on something else. A window manager that ended before
# taking it is started once more.
. "$(dirname "$0")/../../scripts/lib/window-manager.sh"
for attempt in 1 2; do
  HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  wait_for_window_manager $! && break
  echo "openbox did not take the screen $DISPLAY (attempt $attempt):"
  tail -n 20 "$work/openbox.log"
  [ "$attempt" = 2 ] && exit 1
  kill "${pids[-1]}" 2>/dev/null
done

QT_QPA_PLATFORM=xcb "$@"
