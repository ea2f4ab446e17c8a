#!/bin/sh
# zabo-doc convert and dump on the large notebook as whole processes, beside a durable copy of
# the same file (cp, then sync of the copy) and a plain read of it (cat), all in one run.
# Prints the median wall time of RUNS runs and the largest peak memory of each command.
#
#   bench/zabo_doc_processes.sh BUILD_DIR [RUNS]
set -eu
build=${1:?usage: $0 BUILD_DIR [RUNS]}
runs=${2:-5}
tool="$build/bin/zabo-doc"
work=$(mktemp -d "${TMPDIR:-/tmp}/zabo-processes-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

"$build/bench/write_large_notebook" "$work/large.zbd"
size=$(stat -c %s "$work/large.zbd")
cat "$work/large.zbd" >/dev/null  # every command starts from a warm page cache

clean() { rm -f "$work/out.zbd"; }
. "$(dirname "$0")/process_timing.sh"

: >"$work/results.txt"
i=0
while [ "$i" -lt "$runs" ]; do
  measure "cp+sync" sh -c 'cp "$1" "$2" && sync "$2"' sh "$work/large.zbd" "$work/out.zbd"
  measure "convert" "$tool" convert "$work/large.zbd" "$work/out.zbd"
  measure "cat" sh -c 'cat "$1" >/dev/null' sh "$work/large.zbd"
  measure "dump" sh -c '"$1" dump "$2" >/dev/null' sh "$tool" "$work/large.zbd"
  i=$((i + 1))
done

# On a shared machine the wall time varies with the others' load; the processor time (user and
# system) of the command itself varies less.
echo "File: $size bytes; medians of $runs runs, largest peak memory"
report "$size" "cp+sync" convert cat dump
