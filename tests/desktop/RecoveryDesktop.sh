#!/usr/bin/env bash
# A real Zabo killed while it holds unsaved typing: the text reaches the recovery snapshot within
# one interval, the next start offers it back, and Ano then a save put it into the notebook. A
# clean exit leaves no snapshot. Run on a private X server by RunUnderX.sh; exits 77 (skipped)
# without xdotool.
#   RecoveryDesktop.sh BIN_FOLDER   (the folder holding zabo and zabo-doc)
set -u
bin=${1:?usage: $0 BIN_FOLDER}
if ! command -v xdotool >/dev/null; then
  echo "skipped: xdotool is not installed"
  exit 77
fi

work=$(mktemp -d)
chmod 700 "$work"
zabo_pid=
cleanup() {
  [ -n "$zabo_pid" ] && kill -9 "$zabo_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  cat "$work/zabo.log"
  exit 1
}
. "$(dirname "$0")/WaitFor.sh"
shown() { xdotool search --onlyvisible --name "$1"; }
snapshots() { ls "$recovery"/*.zbd; }
no_snapshots() { ! ls "$recovery"/*.zbd "$recovery"/*.lock; }
start_zabo() {
  "$bin/zabo" "$@" >>"$work/zabo.log" 2>&1 &
  zabo_pid=$!
}

own_zabo_folders "$work"
recovery="$work/state/zabo/recovery"
notebook="$work/notes.zbd"
"$bin/zabo-doc" new "$notebook" || fail "zabo-doc new"

start_zabo "$notebook"
wait_for 20 shown '^notes - Zabo$' || fail "the notebook did not show"
sleep 1
xdotool type --delay 30 'zachrana 42'
# Copied one interval (30 s) after the typing, not before.
sleep 20
snapshots 2>/dev/null && fail "a snapshot came before the interval"
wait_for 25 snapshots || fail "no snapshot within the interval"
"$bin/zabo-doc" dump "$(snapshots | head -n1)" | grep -q 'zachrana 42' ||
  fail "the snapshot lacks the typed text"

kill -9 "$zabo_pid"
wait "$zabo_pid" 2>/dev/null
start_zabo
wait_for 20 shown '^Zabo$' || fail "no question at the next start"
xdotool key Return  # Ano
wait_for 10 shown '^notes - Zabo$' || fail "the changes did not come back bound to their file"
"$bin/zabo-doc" dump "$notebook" | grep -q 'zachrana' && fail "the file changed before saving"
# The key goes to the window once it has the focus back from the question, which under load
# comes a moment after the window shows.
xdotool search --onlyvisible --name '^notes - Zabo$' windowactivate --sync >/dev/null 2>&1
xdotool key ctrl+s
wait_for 10 sh -c "'$bin/zabo-doc' dump '$notebook' | grep -q 'zachrana 42'" ||
  fail "the saved notebook lacks the typed text"
wait_for 5 no_snapshots || fail "the snapshot outlived the save"
xdotool key ctrl+q
wait_for 10 sh -c "! kill -0 $zabo_pid" || fail "zabo did not end"
no_snapshots 2>/dev/null || fail "a clean exit left a snapshot"
echo "recovered after a kill"
