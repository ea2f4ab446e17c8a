#!/usr/bin/env bash
# ZaboTray in a Wayland session whose desktop portal offers GlobalShortcuts (the real
# xdg-desktop-portal with KDE's backend and kglobalaccel, on a private session bus, drawn
# offscreen): it asks the portal for its hot key, and says so. Exits 77 (skipped) without a
# portal backend that offers the interface.
#   PortalHotKey.sh BIN_FOLDER   (the folder holding zabo and zabotray)
set -u
bin=${1:?usage: $0 BIN_FOLDER}
for tool in dbus-daemon busctl; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
backend=$(grep -l 'org.freedesktop.impl.portal.GlobalShortcuts' /usr/share/xdg-desktop-portal/portals/*.portal 2>/dev/null | head -n1)
if [ -z "$backend" ] || [ ! -x /usr/libexec/xdg-desktop-portal ]; then
  echo "skipped: no xdg-desktop-portal backend offers GlobalShortcuts (xdg-desktop-portal-kde does)"
  exit 77
fi
desktop=$(sed -n 's/^UseIn=\([^;]*\).*/\1/p' "$backend")

work=$(mktemp -d)
mkdir -m 700 "$work/run" "$work/cfg"
cleanup() {
  end_processes_with "XDG_RUNTIME_DIR=$work/run" -u "$(id -u)"
  wait 2>/dev/null
  # The document portal, started with the others, mounts its files there.
  grep -q " $work/run/doc " /proc/mounts && fusermount3 -u "$work/run/doc" 2>/dev/null
  rm -rf "$work"
}
. "$(dirname "$0")/WaitFor.sh"
trap cleanup EXIT
# The Wayland session is only named: the portal is what is checked, drawn nowhere.
export XDG_RUNTIME_DIR="$work/run" HOME="$work" ZABO_CONFIG_HOME="$work/cfg" \
  XDG_CURRENT_DESKTOP="$desktop" QT_QPA_PLATFORM=offscreen WAYLAND_DISPLAY=wayland-none \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$work/run/bus"
dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile \
  >"$work/dbus.log" 2>&1 &
wait_for 10 test -S "$work/run/bus" || { echo "FAILED: no session bus"; exit 1; }

"$bin/zabotray" >"$work/zabotray.log" 2>&1 &
said() { grep -q '^zabotray: ' "$work/zabotray.log"; }
if ! wait_for 60 said; then
  echo "FAILED: ZaboTray said nothing of its hot key"; cat "$work/zabotray.log"; exit 1
fi
line=$(grep '^zabotray: ' "$work/zabotray.log")
if [ "$line" != "zabotray: hot key Ctrl+Shift+X through the desktop portal's global shortcuts" ]; then
  echo "FAILED: $line"; cat "$work/zabotray.log"; exit 1
fi
echo "passed: $line"
