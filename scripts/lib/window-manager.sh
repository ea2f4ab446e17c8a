# Sourced by the scripts that run Zabo on a private X server ($DISPLAY) with openbox.

# Whether a window manager holds the screen.
has_window_manager() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# start_window_manager LOG: starts openbox, its output into LOG, and returns once it holds the
# screen, its process id in wm_pid. A window mapped before that may never be managed. An openbox
# that ends first, or does not take the screen in a minute, is started once more; when neither
# does, it fails with the end of LOG on stderr and leaves no openbox running.
start_window_manager() {
  local log=$1 attempt tenths
  for attempt in 1 2; do
    openbox --sm-disable >"$log" 2>&1 &
    wm_pid=$!
    for ((tenths = 0; tenths < 600; tenths++)); do
      has_window_manager && return 0
      kill -0 "$wm_pid" 2>/dev/null || break
      sleep 0.1
    done
    echo "openbox did not take the screen $DISPLAY (attempt $attempt):" >&2
    tail -n 20 "$log" >&2
    kill "$wm_pid" 2>/dev/null
  done
  return 1
}
