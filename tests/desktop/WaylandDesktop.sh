#!/usr/bin/env bash
# Zabo and ZaboTray in a Wayland session: a headless sway with its bar (the StatusNotifierItem
# host) on a private session bus. Zabo's window is native, typing and Ctrl+S save, the clipboard
# works both ways, the stored
# position survives closes and a tile's size is not stored; ZaboTray's item is registered with
# an exported menu that starts Zabo from a recent notebook; a key bound in sway's configuration
# to the desktop entry's action opens the menu, whose keys work. sway will not run as root: as
# root, everything runs as nobody. Exits 77 (skipped) without the tools.
#   WaylandDesktop.sh BIN_FOLDER DESKTOP_ENTRY   (the folder holding zabo, zabotray and
#                                                zabo-doc; zabotray.desktop)
# With ZABO_SHOTS=FOLDER, grim's screenshots of each step are kept there.
set -u
bin=${1:?usage: $0 BIN_FOLDER DESKTOP_ENTRY}
entry=${2:?usage: $0 BIN_FOLDER DESKTOP_ENTRY}
for tool in sway swaymsg swaybar wtype grim wl-copy wl-paste dbus-daemon busctl setpriv python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
plugins=$(dirname "$(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' -print -quit)")
if [ "$plugins" = . ]; then
  echo "skipped: Qt's Wayland platform plug-in (qt6-wayland) is not installed"
  exit 77
fi

work=$(mktemp -d)
chmod 755 "$work"
# The user the session runs as: this one, or nobody for root.
as=()
[ "$(id -u)" -eq 0 ] && as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
home="$work/home"
mkdir -m 700 "$home" "$home/run" "$home/cfg" "$home/bin"
# The programs as the user reaches them, wherever the build is.
cp "$bin/zabo" "$bin/zabotray" "$bin/zabo-doc" "$home/bin/"
[ -e "$bin/zabo.png" ] && cp "$bin/zabo.png" "$home/bin/"
[ ${#as[@]} -gt 0 ] && chown -R 65534:65534 "$home"
cleanup() {
  # Everything of the session, whoever started it (the tray, sway, the bar's status command):
  # found by the runtime folder it was given.
  end_processes_with "XDG_RUNTIME_DIR=$home/run" -u "$(id -u "${as[@]:+nobody}")"
  wait 2>/dev/null
  rm -rf "$work"
}
. "$(dirname "$0")/WaitFor.sh"
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  shot failed
  echo "windows:"; in_session swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(n):
    if n.get("pid"): print("  ", n.get("app_id"), n.get("shell"), repr(n.get("name")), n.get("rect"))
    for c in n.get("nodes", []) + n.get("floating_nodes", []): walk(c)
walk(json.load(sys.stdin))' 2>/dev/null
  for log in "$home"/*.log; do
    [ -s "$log" ] && { echo "--- ${log##*/}"; tail -n 30 "$log"; }
  done
  exit 1
}

bus="unix:path=$home/run/bus"
in_session() {
  "${as[@]}" env -i PATH="$home/bin:/usr/bin:/bin" HOME="$home" XDG_RUNTIME_DIR="$home/run" \
    WAYLAND_DISPLAY=wayland-zabo DBUS_SESSION_BUS_ADDRESS="$bus" SWAYSOCK="$home/run/sway.sock" \
    ZABO_CONFIG_HOME="$home/cfg" QT_QPA_PLATFORM=wayland LANG=C.UTF-8 "$@"
}
shot_number=0
shot() {
  [ -n "${ZABO_SHOTS:-}" ] || return 0
  shot_number=$((shot_number + 1))
  in_session grim "$home/shot.png" && cp "$home/shot.png" "$ZABO_SHOTS/wayland-$shot_number-$1.png"
}

in_session dbus-daemon --session --address="$bus" --nofork --nopidfile >"$home/dbus.log" 2>&1 &
wait_for 10 test -S "$home/run/bus" || fail "no session bus"

# The menu's command exactly as the desktop entry's action gives it.
command=$(sed -n '/^\[Desktop Action menu\]/,/^\[/s/^Exec=//p' "$entry")
[ "$command" = "zabotray --menu" ] || fail "the desktop entry's action runs '$command'"
cat >"$home/sway.cfg" <<EOF
output HEADLESS-1 resolution 1280x800
default_border normal
bar {
  position bottom
  status_command while echo zabo; do sleep 600; done
}
bindsym Mod4+z exec $command
EOF
[ ${#as[@]} -gt 0 ] && chown 65534:65534 "$home/sway.cfg"
# It makes its IPC socket where SWAYSOCK says.
in_session env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  WAYLAND_DISPLAY= sway -c "$home/sway.cfg" >"$home/sway.log" 2>&1 &
wait_for 20 sh -c "ls '$home/run' | grep -q '^wayland-'" || fail "sway did not start"
socket=$(ls "$home/run" | grep '^wayland-[0-9]*$' | head -n1)
in_session() {
  "${as[@]}" env -i PATH="$home/bin:/usr/bin:/bin" HOME="$home" XDG_RUNTIME_DIR="$home/run" \
    WAYLAND_DISPLAY="$socket" DBUS_SESSION_BUS_ADDRESS="$bus" SWAYSOCK="$home/run/sway.sock" \
    ZABO_CONFIG_HOME="$home/cfg" QT_QPA_PLATFORM=wayland LANG=C.UTF-8 "$@"
}
wait_for 20 in_session swaymsg -t get_version || fail "sway does not answer"
# The bar is the tray host: its watcher is on the bus once it runs.
watcher_runs() { in_session busctl --user list | grep -q org.kde.StatusNotifierWatcher; }
wait_for 20 watcher_runs ||
  fail "swaybar registered no StatusNotifierWatcher"

# The windows sway manages, one a line: app_id, shell, floating, width, height (of the window
# without sway's frame), title.
windows() {
  in_session swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n, floating):
    if n.get("pid"):
        r = n["window_rect"]
        print(n.get("app_id"), n.get("shell"), str(floating).lower(), r["width"], r["height"], n.get("name"), sep="\t")
    for c in n.get("nodes", []): walk(c, floating)
    for c in n.get("floating_nodes", []): walk(c, True)
walk(json.load(sys.stdin), False)'
}
window_titled() { windows | awk -F'\t' -v t="$1" '$6 == t' | grep -q .; }
native_window_titled() { windows | awk -F'\t' -v t="$1" '$6 == t && $2 == "xdg_shell"' | grep -q .; }
dword() {
  sed -n "/^\[.*\\\\MainForm\]/,/^\[/s/^\"$1\"=dword://p" "$home/cfg/registry.reg" | head -n1
}

# A stored place, size and screen, as Zabo left them in an X11 session; no first-run questions.
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vantorel\\Zabo\\1.90\\MainForm]\r\n"Left"=dword:0000007b\r\n"Top"=dword:0000002d\r\n"Width"=dword:00000384\r\n"Height"=dword:00000258\r\n"ScreenRes"="1280x800"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vantorel\\Zabo\\1.90\\MainForm\\FileAssociations]\r\n"CheckOnAppStart"="False"\r\n\r\n' \
  >"$home/cfg/registry.reg"
notebook="$home/wayland notes.zbd"
in_session zabo-doc new "$notebook" || fail "zabo-doc new"
[ ${#as[@]} -gt 0 ] && chown 65534:65534 "$home/cfg/registry.reg"

# 1. Zabo's window is native; typing and Ctrl+S save.
in_session zabo "$notebook" >"$home/zabo.log" 2>&1 &
zabo=$!
title="wayland notes - Zabo"
wait_for 60 window_titled "$title" || fail "Zabo's window did not come up"
native_window_titled "$title" || fail "Zabo's window is not a native Wayland window"
saved() { "$home/bin/zabo-doc" dump "$notebook" | grep -q 'ahoj z Waylandu'; }
# The window takes the keyboard a moment after it shows; keys sent before go nowhere.
for try in 1 2 3; do
  sleep 1
  # One virtual keyboard for all, a lone Shift first: the first key of a new one may be lost
  # while the window takes its key map.
  in_session wtype -k Shift_L -d 20 'ahoj z Waylandu' -s 300 -M ctrl -k s -m ctrl
  wait_for 10 saved && break
done
saved || fail "typing and Ctrl+S did not save the text"
# The clipboard both ways: pasted from another program, copied to it.
in_session wl-copy 'ze schranky'
in_session wtype -k Shift_L -s 200 -M ctrl -k v -m ctrl -s 300 -M ctrl -k s -m ctrl
pasted() { "$home/bin/zabo-doc" dump "$notebook" | grep -q 'ze schranky'; }
wait_for 20 pasted || fail "Ctrl+V did not paste what another program copied"
in_session wtype -k Shift_L -s 200 -M ctrl -k a -k c -m ctrl
copied() { in_session wl-paste -n | grep -q 'ahoj z Waylanduze schranky'; }
wait_for 20 copied || fail "Ctrl+A, Ctrl+C did not copy the text for other programs"
shot zabo-tiled
# Tiled by sway: its size is the tile's. Closing keeps the stored place and size.
in_session swaymsg "[title=\"^$title\$\"] kill" >/dev/null
wait_for 20 sh -c "! kill -0 $zabo" || fail "Zabo did not close"
[ "$(dword Left):$(dword Top)" = 0000007b:0000002d ] ||
  fail "the stored position changed: Left $(dword Left), Top $(dword Top)"
[ "$(dword Width):$(dword Height)" = 00000384:00000258 ] ||
  fail "a tile's size was stored: Width $(dword Width), Height $(dword Height)"

# Floating, at a size the user gives: that size is stored, the place still stays.
in_session zabo "$notebook" >"$home/zabo.log" 2>&1 &
zabo=$!
wait_for 60 window_titled "$title" || fail "Zabo's window did not come up again"
in_session swaymsg "[title=\"^$title\$\"] floating enable, resize set 700 500" >/dev/null
floating() { windows | awk -F'\t' -v t="$title" '$6 == t && $3 == "true"' | grep -q .; }
wait_for 10 floating || fail "sway did not float the window"
sleep 1
size=$(windows | awk -F'\t' -v t="$title" '$6 == t { printf "%08x:%08x", $4, $5 }')
shot zabo-floating
in_session swaymsg "[title=\"^$title\$\"] kill" >/dev/null
wait_for 20 sh -c "! kill -0 $zabo" || fail "Zabo did not close"
[ "$(dword Left):$(dword Top)" = 0000007b:0000002d ] ||
  fail "the stored position changed after a floating close: Left $(dword Left), Top $(dword Top)"
[ "$(dword Width):$(dword Height)" = "$size" ] ||
  fail "the floating size $size was not stored: Width $(dword Width), Height $(dword Height)"
[ "$size" != 00000384:00000258 ] || fail "the floating size is the stored one: nothing is shown"

# 2. ZaboTray's item, registered with the bar's watcher, with its menu exported.
in_session zabotray >"$home/zabotray.log" 2>&1 &
tray=$!
items() {
  in_session busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems
}
has_items() { items | grep -q '"'; }
wait_for 30 has_items ||
  fail "no item registered with the watcher"
item=$(items | grep -o '"[^"]*"' | head -n1 | tr -d '"')
service=${item%%/*}
path=/${item#*/}
[ "$path" = "/$item" ] && path=/StatusNotifierItem
menu=$(in_session busctl --user get-property "$service" "$path" org.kde.StatusNotifierItem Menu)
[ "$menu" != 'o "/NO_DBUSMENU"' ] || fail "the item exports no menu"
menu=$(echo "$menu" | grep -o '"/[^"]*"' | tr -d '"')
layout=$(in_session busctl --user call -- "$service" "$menu" com.canonical.dbusmenu GetLayout iias 0 -1 0)
for label in 'Spustit _Zabo' "_0 $notebook" 'Mo' '_Konec'; do
  [[ $layout == *"$label"* ]] || fail "the exported menu lacks '$label': $layout"
done
# No X11 here: the portal, where one with global shortcuts can be started on the bus, or none.
[ "$(grep -c '^zabotray: ' "$home/zabotray.log")" -eq 1 ] &&
  grep -qx -e 'zabotray: no global hot key (no X11 session and no desktop portal with global shortcuts); bind a key to "zabotray --menu" in the desktop'"'"'s keyboard settings' \
    -e "zabotray: hot key Ctrl+Shift+X through the desktop portal's global shortcuts" "$home/zabotray.log" ||
  fail "ZaboTray did not say in one line how it got its hot key: $(cat "$home/zabotray.log")"
shot tray-item

# The host chooses the recent notebook in the exported menu: Zabo opens it.
recent_id=$(python3 - "$layout" "$notebook" <<'EOF'
import re, sys
layout, notebook = sys.argv[1], sys.argv[2]
# busctl's text: each item is "(ia{sv}av) ID N "label" s "_0 PATH" ..."; the id leads its item.
for m in re.finditer(r'\(ia\{sv\}av\) (\d+) \d+ (.*?)(?=\(ia\{sv\}av\)|$)', layout):
    if '"_0 ' + notebook + '"' in m.group(2):
        print(m.group(1)); break
EOF
)
[ -n "$recent_id" ] || fail "no menu entry for the notebook in: $layout"
in_session busctl --user call "$service" "$menu" com.canonical.dbusmenu Event isvu \
  "$recent_id" clicked s '' 0 || fail "the menu took no event"
wait_for 60 window_titled "$title" || fail "the exported menu's recent notebook opened no Zabo"
shot zabo-from-exported-menu
in_session swaymsg "[title=\"^$title\$\"] kill" >/dev/null
no_window_titled() { ! window_titled "$1"; }
wait_for 20 no_window_titled "$title" || fail "Zabo did not close"

# 3. Super+Z, bound in sway's configuration, runs the command over a Wayland window (a second
# Zabo): the menu opens, and its keys choose the recent notebook.
in_session zabo >"$home/zabo2.log" 2>&1 &
some_window_of() { windows | awk -F'\t' -v a="$1" '$1 == a' | grep -q .; }
wait_for 60 some_window_of zabo || fail "no Zabo window to press the key over"
some_window_of zabotray && fail "a ZaboTray window shows before the key"
sleep 1
in_session wtype -k Shift_L -s 200 -M logo -k z -m logo
wait_for 20 some_window_of zabotray || fail "Super+Z did not open the menu"
# A window of its own, floating over the others, not a tile beside them.
windows | awk -F'\t' '$1 == "zabotray" && $3 == "true"' | grep -q . || fail "the menu was tiled"
shot tray-menu
sleep 1
in_session wtype -k Shift_L -s 200 -k 0
wait_for 60 window_titled "$title" || fail "the menu opened by Super+Z did not open the notebook"
shot zabo-from-hot-key-menu
kill -0 "$tray" || fail "ZaboTray ended"
echo "passed"
