#!/usr/bin/env bash
# ZaboTray on a private X server with a tray host: the icon appears, the hot key and
# `zabotray --menu` open the menu (the latter starting a tray when none runs), each tray says how
# it got its hot key, "Spustit Zabo" starts Zabo, a notebook opened in Zabo heads the menu at
# once, "Konec" ends the tray. Exits 77 (skipped) without the tools.
#   TrayDesktop.sh BIN_FOLDER TRAY_SEND   (the folder holding zabo, zabotray and zabo-doc, and
#                                        the test sender of Zabo's messages)
set -u
bin=${1:?usage: $0 BIN_FOLDER TRAY_SEND}
send=${2:?usage: $0 BIN_FOLDER TRAY_SEND}
for tool in Xvfb openbox trayer xdotool xprop pgrep; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
chmod 700 "$work"
pids=()
cleanup() {
  # Zabo was started by the tray, not by us: find ours by the settings folder they were given.
  local name
  for name in zabo zabotray; do end_processes_with "ZABO_CONFIG_HOME=$work/cfg" -x "$name"; done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  # What the screen showed (an error box, a question) and what the programs said.
  local w
  echo "visible windows:"
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    echo "  $w $(xdotool getwindowname "$w" 2>/dev/null)"
  done
  for log in "$work"/*.log; do
    [ -s "$log" ] && { echo "--- ${log##*/}"; cat "$log"; }
  done
  exit 1
}

. "$(dirname "$0")/WaitFor.sh"
# press_until KEY COMMAND...: presses KEY until the command succeeds. A window takes the keyboard
# a moment after it shows (a menu its grab, a box the focus; a busy machine makes the moment
# long), and a key sent before goes elsewhere.
press_until() {
  local key=$1 try; shift
  for try in 1 2 3 4 5 6; do
    xdotool key "$key"
    wait_for 5 "$@" && return 0
  done
  return 1
}

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 10 test -s "$work/display" || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=":$(head -n1 "$work/display")"
. "$(dirname "$0")/../../scripts/lib/window-manager.sh"
HOME="$work" start_window_manager "$work/openbox.log" || fail "no openbox"
pids+=("$wm_pid")
trayer --edge top --align right --widthtype pixel --width 120 --height 32 >"$work/trayer.log" 2>&1 &
pids+=($!)
# Its panel shows once it holds the tray selection.
wait_for 30 xdotool search --onlyvisible --class '^trayer$' || fail "no tray host (trayer)"

mkdir -m 700 "$work/run" "$work/cfg"
# An existing settings key: Zabo's first-run questions are not what this checks.
# The file-type test at start would ask before the window shows; this test is about the tray.
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vantorel\\Zabo\\1.90\\MainForm]\r\n"ZaboTrayHotKey"=dword:00006058\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vantorel\\Zabo\\1.90\\MainForm\\FileAssociations]\r\n"CheckOnAppStart"="False"\r\n\r\n' \
  >"$work/cfg/registry.reg"
notebook="$work/Moje poznámky, nové.zbd"
"$bin/zabo-doc" new "$notebook" || fail "zabo-doc new"
export ZABO_CONFIG_HOME="$work/cfg" XDG_RUNTIME_DIR="$work/run" HOME="$work" QT_QPA_PLATFORM=xcb

# Without zabo beside it, ZaboTray says so in an error box and ends.
mkdir "$work/alone"
cp "$bin/zabotray" "$work/alone/"
"$work/alone/zabotray" >"$work/alone.log" 2>&1 &
alone=$!
wait_for 30 xdotool search --onlyvisible --name '^Chyba$' || fail "no error box without zabo"
alone_ended() { ! kill -0 "$alone" 2>/dev/null; }
press_until Return alone_ended || fail "the error box did not take Return"
wait "$alone"
[ $? -eq 1 ] || fail "ZaboTray without zabo did not end with 1"
[ ! -e "$work/run/ZaboTrayWindowClass-ZaboTrayWindowName" ] || fail "ZaboTray without zabo listened"

"$bin/zabotray" >"$work/zabotray.log" 2>&1 &
tray=$!
pids+=($tray)

# The visible windows titled exactly $1, by the title the desktop shows (_NET_WM_NAME, UTF-8).
# Not `xdotool search --name`: that reads the old WM_NAME, which Qt writes in the locale's
# encoding; without a UTF-8 locale (a fresh system) "á" arrives there as "Ã¡".
windows_titled() {
  local w
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && echo "$w"
  done
}
at_least_windows_titled() { [ "$(windows_titled "$2" | wc -l)" -ge "$1" ]; }
visible_tray_windows() { xdotool search --onlyvisible --classname zabotray 2>/dev/null | wc -l; }
more_tray_windows_than() { [ "$(visible_tray_windows)" -gt "$1" ]; }
# Zabo processes started with the notebook as their argument.
zabos_with_notebook() {
  local n=0 pid
  for pid in $(pgrep -x zabo); do
    tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qxF "$notebook" && n=$((n + 1))
  done
  echo "$n"
}
at_least_zabos_with_notebook() { [ "$(zabos_with_notebook)" -ge "$1" ]; }
tray_ended() { ! kill -0 "$tray" 2>/dev/null; }

wait_for 30 test -S "$work/run/ZaboTrayWindowClass-ZaboTrayWindowName" || fail "no link socket"
wait_for 30 more_tray_windows_than 0 || fail "the icon did not appear"
first_icons=$(visible_tray_windows)

# A second tray finds the hot key taken: it runs on without one, silently.
mkdir -m 700 "$work/run2"
XDG_RUNTIME_DIR="$work/run2" "$bin/zabotray" >"$work/second.log" 2>&1 &
second=$!
pids+=($second)
wait_for 30 more_tray_windows_than "$first_icons" || fail "the second icon did not appear"
icons=$(visible_tray_windows)

open_menu() {
  xdotool mousemove 400 300
  xdotool key "${1:-ctrl+shift+x}"
  wait_for 30 more_tray_windows_than "$icons"
}
menu_closed() { ! more_tray_windows_than "$icons"; }
# Chooses an item of the open menu by its key.
choose() { press_until "$1" menu_closed; }

open_menu || fail "Ctrl+Shift+X did not open the menu"
[ "$(visible_tray_windows)" -eq $((icons + 1)) ] || fail "more than one tray took the hot key"
kill -0 "$second" 2>/dev/null || fail "the second tray ended"
# Each says in one line how it gets its hot key: the first by the grab, the second not at all.
grep -qx 'zabotray: hot key Ctrl+Shift+X by an X11 key grab' "$work/zabotray.log" ||
  fail "the first tray did not say it grabbed the key: $(cat "$work/zabotray.log")"
[ "$(wc -l <"$work/second.log")" -eq 1 ] &&
  grep -q '^zabotray: no global hot key (Ctrl+Shift+X is taken by another program); bind a key to "zabotray --menu"' "$work/second.log" ||
  fail "the second tray said: $(cat "$work/second.log")"
choose z || fail "the menu did not take Z"  # Spustit &Zabo

# `zabotray --menu` opens the running tray's menu, as the hot key does, and ends at once.
xdotool mousemove 400 300
"$bin/zabotray" --menu >"$work/menu.log" 2>&1 || fail "zabotray --menu failed: $(cat "$work/menu.log")"
[ ! -s "$work/menu.log" ] || fail "zabotray --menu said: $(cat "$work/menu.log")"
wait_for 30 more_tray_windows_than "$icons" || fail "zabotray --menu did not open the menu"
[ "$(visible_tray_windows)" -eq $((icons + 1)) ] || fail "zabotray --menu showed more than the menu"
press_until Escape menu_closed || fail "the menu opened by zabotray --menu did not close"
wait_for 60 xdotool search --onlyvisible --name ' - Zabo$' || fail "Spustit Zabo started no Zabo"

# Zabo opens a notebook: the tray hears of it at once and lists it first.
"$bin/zabo" "$notebook" >"$work/zabo.log" 2>&1 &
pids+=($!)
title="Moje poznámky, nové - Zabo"
wait_for 60 at_least_windows_titled 1 "$title" || fail "Zabo did not open the notebook"
[ "$(zabos_with_notebook)" -eq 1 ] || fail "the notebook is open $(zabos_with_notebook) times, not once"
open_menu || fail "the menu did not open again"
choose 0 || fail "the menu did not take 0"  # &0, the newest recent file
wait_for 60 at_least_zabos_with_notebook 2 ||
  fail "the first recent file is not the notebook Zabo opened"
# The notebook is open in the first Zabo, so the second asks before it opens it too (Ano, the
# default button).
wait_for 60 xdotool search --onlyvisible --name '^Zabo$' ||
  fail "the second Zabo did not ask about the notebook open in the first"
press_until Return at_least_windows_titled 2 "$title" || fail "the second Zabo shows no window"

# A new hot key from Zabo's options is grabbed at once, and the old one let go.
"$send" "$work/run/ZaboTrayWindowClass-ZaboTrayWindowName" hotkey 0x8041 ||
  fail "the tray did not answer the new hot key"
xdotool mousemove 400 300
xdotool key ctrl+shift+x
# Only a time can show that nothing happens; a slow machine can let a fault pass here, never fail
# a good run.
sleep 2
[ "$(visible_tray_windows)" -eq "$icons" ] || fail "the old hot key still opens the menu"
open_menu alt+a || fail "the new hot key Alt+A did not open the menu"
choose k || fail "the menu did not take K"  # &Konec
wait_for 30 tray_ended || fail "Konec did not end ZaboTray"
wait "$tray" || fail "ZaboTray ended with an error: $(cat "$work/zabotray.log")"

# With none running (the second tray uses another link), `zabotray --menu` starts ZaboTray with
# its menu open.
icons=$(visible_tray_windows)
"$bin/zabotray" --menu >"$work/started.log" 2>&1 &
started=$!
pids+=($started)
# Its icon and its menu.
wait_for 30 more_tray_windows_than $((icons + 1)) || fail "zabotray --menu started no tray with its menu open"
started_ended() { ! kill -0 "$started" 2>/dev/null; }
press_until k started_ended || fail "the started tray's menu did not take K"
wait "$started" || fail "the started tray ended with an error: $(cat "$work/started.log")"
echo "passed"
