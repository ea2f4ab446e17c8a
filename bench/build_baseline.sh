#!/bin/sh
# Builds the programs of an earlier commit in a folder of its own, with this tree's bench/ in
# place of that commit's, so that the whole-process scripts measure before and after in one run:
#
#   bench/build_baseline.sh COMMIT DIR
#   bench/zabo_doc_processes.sh build 5 DIR/build
#   bench/zabo_window_open.sh build 5 DIR/build
set -eu
commit=${1:?usage: $0 COMMIT DIR}
dir=${2:?usage: $0 COMMIT DIR}
repo=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$dir/src"
mkdir -p "$dir/src"
git -C "$repo" archive "$commit" | tar -x -C "$dir/src"
rm -rf "$dir/src/bench"
cp -R "$repo/bench" "$dir/src/bench"
launcher=
command -v ccache >/dev/null && launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZABO_BUILD_TESTS=OFF -DZABO_BUILD_BENCH=ON $launcher >/dev/null
cmake --build "$dir/build" --target zabo zabo-doc write_large_notebook load_notebook
