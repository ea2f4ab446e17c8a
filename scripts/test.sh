#!/usr/bin/env bash
# Installs what is missing, builds Zabo with its tests and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
bash scripts/build.sh -DZABO_BUILD_TESTS=ON -DZABO_BUILD_BENCH=ON
cd build
ctest --output-on-failure -j"$(nproc)"
