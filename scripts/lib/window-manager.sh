# Sourced. wait_for_window_manager: waits up to ten seconds for the window manager of $DISPLAY to
# take the screen. A window mapped while it is still starting may never be shown.
wait_for_window_manager() {
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  return 1
}
