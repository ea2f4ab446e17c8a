#!/usr/bin/env bash
# Installs what is missing, builds Zabo and starts it (under Xvfb when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
bash scripts/build.sh -DZABO_BUILD_TESTS=OFF -DZABO_BUILD_BENCH=OFF

start() {
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting Zabo under Xvfb (a virtual X server); nothing will appear on screen."
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
  fi
  exec "$@"
}

if [ -x build/ui/zabo ]; then
  start build/ui/zabo "$@"
fi
# Until the window exists, show the document core at work through zabo-doc.
sample=$(mktemp -d)/sample.zbd
build/tools/zabo-doc new "$sample"
echo "zabo-doc new $sample, then zabo-doc dump $sample:"
build/tools/zabo-doc dump "$sample"
