#!/usr/bin/env bash
# Installs the Debian packages Zabo needs that are not installed yet.
# Usage: scripts/deps.sh run|test|fuzz
set -euo pipefail

# file and dpkg-dev: `cpack -G DEB` finds the programs' library packages with them (README).
common=(g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev libxcb1-dev
        libjpeg62-turbo-dev nlohmann-json3-dev fonts-dejavu-core qt6-translations-l10n
        libcmark-dev libqt6sql6-sqlite libmimalloc-dev libsodium-dev file dpkg-dev libhunspell-dev)
case "${1:-test}" in
  run)  pkgs=("${common[@]}" libsodium23 libhunspell-1.7-0 hunspell-cs xdg-utils xvfb xauth openbox x11-utils x11vnc
              qt6-wayland) ;;
  test) pkgs=("${common[@]}" libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth openbox x11-utils x11-xkb-utils xdotool
              xdg-utils shared-mime-info desktop-file-utils appstream libfile-mimeinfo-perl poppler-utils trayer
              procps bubblewrap time fonts-dejavu-extra hunspell-cs hunspell-en-us
              at-spi2-core python3-pyatspi dbus-daemon
              qt6-wayland sway wtype grim wl-clipboard xdg-desktop-portal xdg-desktop-portal-kde) ;;
  # The fuzz build: clang with libFuzzer and the sanitizer runtimes (libclang-rt-14-dev).
  fuzz) pkgs=("${common[@]}" clang libclang-rt-14-dev) ;;
  *) echo "usage: $0 run|test|fuzz" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Zabo needs these packages; install them and run this again:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  echo "or, where there is no sudo, as root (su -):" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
