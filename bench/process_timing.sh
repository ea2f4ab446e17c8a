# Sourced by the whole-process benchmarks.
# measure NAME COMMAND... runs the command once under /usr/bin/time (after the caller's `clean`)
# and appends "NAME wall-seconds peak-KB cpu-seconds page-faults" to $work/results.txt.
# report SIZE BASELINE NAME... prints, per name, the median wall and processor time of its runs,
# the median wall time as a multiple of BASELINE's, its largest peak memory (also as a multiple of
# SIZE bytes) and its median page faults (minor and major, as perf stat -e page-faults counts
# them); then every run's wall time.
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
    /page faults/ { faults += $NF }
    END { print name, ns / 1e9, kb, cpu, faults }' "$work/time.txt" >>"$work/results.txt"
}

report() {
  size=$1
  baseline=$2
  shift 2
  # On a shared machine the wall time varies with the others' load; the processor time (user
  # and system) of the command itself varies less, and the page faults not at all.
  base=$(grep "^$baseline " "$work/results.txt" | awk '{ print $2 }' | sort -g |
         awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
  printf '%-15s %8s %8s %8s %7s %8s %9s\n' command "wall s" "x $baseline" "cpu s" "peak MiB" "x file" faults
  for name in "$@"; do
    grep "^$name " "$work/results.txt" | awk -v size="$size" -v base="$base" '
      function median(a, n,   i, j, t) {
        for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        return a[int((n + 1) / 2)]
      }
      { wall[NR] = $2; cpu[NR] = $4; faults[NR] = $5; if ($3 > kb) kb = $3; name = $1 }
      END { w = median(wall, NR)
            printf "%-15s %8.3f %8.2f %8.2f %7.1f %8.2f %9d\n", name, w, w / base, median(cpu, NR),
                   kb / 1024, kb * 1024 / size, median(faults, NR) }'
  done
  awk '{ s[$1] = s[$1] sprintf(" %.3f", $2) } END { for (n in s) print "  " n ":" s[n] }' "$work/results.txt"
}
