# Sourced. wait_for_window_manager [PID] [SECONDS]: waits up to SECONDS (default 60) for the window
# manager of $DISPLAY to take the screen; fails at once when the process PID, the window manager
# just started, has ended. A window mapped while it is still starting may never be shown. On a
# loaded machine (a parallel test run) openbox has been seen to need more than ten seconds.
wait_for_window_manager() {
  local pid=${1:-} tenths=$(( ${2:-60} * 10 ))
  for ((i = 0; i < tenths; i++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
