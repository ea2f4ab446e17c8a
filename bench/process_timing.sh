# Sourced by the whole-process benchmarks. measure NAME COMMAND... runs the command once under
# /usr/bin/time (after the caller's `clean`) and appends "NAME wall-seconds peak-KB cpu-seconds" to
# $work/results.txt; report SIZE NAME... prints, per name, the median wall and processor time of
# its runs and its largest peak memory, also as a multiple of SIZE bytes.
measure() {
  name=$1
  shift
  clean
  # time's own wall clock counts in hundredths; the nanosecond clock around it is finer.
  start=$(date +%s%N)
  /usr/bin/time -v -o "$work/time.txt" "$@"
  end=$(date +%s%N)
  awk -v name="$name" -v ns=$((end - start)) '
    /User time|System time/ { cpu += $NF }
    /Maximum resident set size/ { kb = $NF }
    END { print name, ns / 1e9, kb, cpu }' "$work/time.txt" >>"$work/results.txt"
}

report() {
  size=$1
  shift
  printf '%-12s %10s %10s %10s %8s\n' command "wall s" "cpu s" "peak MB" "x file"
  for name in "$@"; do
    grep "^$name " "$work/results.txt" | awk -v size="$size" '
      function median(a, n,   i, j, t) {
        for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        return a[int((n + 1) / 2)]
      }
      { wall[NR] = $2; cpu[NR] = $4; if ($3 > kb) kb = $3; name = $1 }
      END { printf "%-12s %10.3f %10.2f %10.1f %8.2f\n", name, median(wall, NR), median(cpu, NR),
            kb / 1024, kb * 1024 / size }'
  done
  awk '{ s[$1] = s[$1] sprintf(" %.3f", $2) } END { for (n in s) print "  " n ":" s[n] }' "$work/results.txt"
}
