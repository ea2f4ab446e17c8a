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

# measure NAME COMMAND...: one run, appending "NAME seconds kilobytes cpu faults" to the results.
measure() {
  name=$1
  shift
  rm -f "$work/out.zbd"
  # time's own wall clock counts in hundredths; the nanosecond clock around it is finer.
  start=$(date +%s%N)
  /usr/bin/time -v -o "$work/time.txt" "$@"
  end=$(date +%s%N)
  awk -v name="$name" -v ns=$((end - start)) '
    /User time|System time/ { cpu += $NF }
    /Maximum resident set size/ { kb = $NF }
    /page faults/ { faults += $NF }
    END { print name, ns / 1e9, kb, cpu, faults }' "$work/time.txt" >>"$work/results.txt"
}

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

# On a shared machine the wall time varies with the others' load; the processor time (user and
# system) of the command itself varies less, and the page faults not at all.
echo "File: $size bytes; medians of $runs runs, largest peak memory"
printf '%-15s %8s %8s %8s %7s %8s %9s\n' command "wall s" "x copy" "cpu s" "peak MB" "x file" faults
copy=$(grep "^cp+sync " "$work/results.txt" | awk '{ print $2 }' | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
for name in $names; do
  grep "^$name " "$work/results.txt" | awk -v size="$size" -v copy="$copy" '
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return a[int((n + 1) / 2)]
    }
    { wall[NR] = $2; cpu[NR] = $4; faults[NR] = $5; if ($3 > kb) kb = $3; name = $1 }
    END { w = median(wall, NR)
          printf "%-15s %8.3f %8.2f %8.2f %7.1f %8.2f %9d\n", name, w, w / copy, median(cpu, NR),
          kb / 1024, kb * 1024 / size, median(faults, NR) }'
done
awk '{ s[$1] = s[$1] sprintf(" %.3f", $2) } END { for (n in s) print "  " n ":" s[n] }' "$work/results.txt"
