#!/bin/sh
# zabo-doc convert and dump on the large notebook as whole processes, beside a durable copy of
# the same file (cp, then sync of the copy) and a plain read of it (cat), all in one run; with a
# second build folder (an earlier version, see build_baseline.sh), its convert and dump too.
# Prints the median wall and processor time of RUNS runs, the largest peak memory and the median
# page faults (minor and major, as perf stat -e page-faults counts them) of each command.
#
#   bench/zabo_doc_processes.sh BUILD_DIR [RUNS] [BEFORE_BUILD_DIR]
set -eu
build=${1:?usage: $0 BUILD_DIR [RUNS] [BEFORE_BUILD_DIR]}
runs=${2:-5}
before=${3:-}
tool="$build/bin/zabo-doc"
work=$(mktemp -d "${TMPDIR:-/tmp}/zabo-processes-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

"$build/bench/write_large_notebook" "$work/large.zbd"
size=$(stat -c %s "$work/large.zbd")
cat "$work/large.zbd" >/dev/null  # every command starts from a warm page cache

clean() { rm -f "$work/out.zbd"; }
. "$(dirname "$0")/process_timing.sh"

: >"$work/results.txt"
names="cp+sync convert cat dump"
[ -n "$before" ] && names="$names convert-before dump-before"
i=0
while [ "$i" -lt "$runs" ]; do
  measure "cp+sync" sh -c 'cp "$1" "$2" && sync "$2"' sh "$work/large.zbd" "$work/out.zbd"
  measure "convert" "$tool" convert "$work/large.zbd" "$work/out.zbd"
  [ -n "$before" ] && measure "convert-before" "$before/bin/zabo-doc" convert "$work/large.zbd" "$work/out.zbd"
  measure "cat" sh -c 'cat "$1" >/dev/null' sh "$work/large.zbd"
  measure "dump" sh -c '"$1" dump "$2" >/dev/null' sh "$tool" "$work/large.zbd"
  [ -n "$before" ] && measure "dump-before" sh -c '"$1" dump "$2" >/dev/null' sh "$before/bin/zabo-doc" "$work/large.zbd"
  i=$((i + 1))
done

echo "File: $size bytes; medians of $runs runs, largest peak memory"
# shellcheck disable=SC2086 # names is a list
report "$size" cp+sync $names
