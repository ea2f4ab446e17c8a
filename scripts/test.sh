#!/usr/bin/env bash
# Installs what is missing, builds Zabo with its tests and runs every test through CTest.
# Arguments are further CMake options for the build (.ci/run adds -DZABO_WERROR=ON).
# Every test's output is kept in build/test-output.log and build/test-results.xml (JUnit); after
# a failing run both are copied to build/failed-runs/, where a later run does not overwrite them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
bash scripts/build.sh -DZABO_BUILD_TESTS=ON -DZABO_BUILD_BENCH=ON "$@"
cd build
status=0
ctest --output-on-failure -j"$(nproc)" --output-log test-output.log \
  --output-junit "$PWD/test-results.xml" || status=$?
if [ "$status" -ne 0 ]; then
  kept=failed-runs/$(date +%Y%m%d-%H%M%S)
  mkdir -p "$kept"
  cp test-output.log test-results.xml "$kept/" 2>/dev/null || true
  echo "The output of this run is kept in build/$kept/ (test-output.log, test-results.xml)." >&2
fi
exit "$status"
