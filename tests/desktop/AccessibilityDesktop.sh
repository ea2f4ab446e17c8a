#!/usr/bin/env bash
# What a screen reader sees of a real Zabo: the accessibility walk (AccessibilityWalk.py) on a
# private session bus with its own accessibility bus. Run on a private X server by RunUnderX.sh;
# exits 77 (skipped) without the accessibility bus, pyatspi, dbus-run-session or xdotool.
#   AccessibilityDesktop.sh BIN_FOLDER   (the folder holding zabo)
set -u
bin=${1:?usage: $0 BIN_FOLDER}
python=/usr/bin/python3
if [ ! -x /usr/libexec/at-spi-bus-launcher ]; then
  echo "skipped: at-spi2-core is not installed"; exit 77
fi
if ! "$python" -c 'import pyatspi' 2>/dev/null; then
  echo "skipped: python3-pyatspi is not installed"; exit 77
fi
for tool in dbus-run-session xdotool; do
  if ! command -v "$tool" >/dev/null; then echo "skipped: $tool is not installed"; exit 77; fi
done

work=$(mktemp -d)
chmod 700 "$work"
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/WaitFor.sh"
own_zabo_folders "$work"
export HOME="$work"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
exec dbus-run-session -- "$python" "$(dirname "$0")/AccessibilityWalk.py" "$bin/zabo" "$work"
