#!/usr/bin/env bash
# Configures and builds Zabo into build/. Arguments are CMake options (-D...) for the configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build -j"$(nproc)"
