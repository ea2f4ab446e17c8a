#!/usr/bin/env bash
# Fuzzes one target with libFuzzer for SECONDS on its corpus, tests/fuzz/corpus/TARGET/.
# Usage: scripts/fuzz.sh TARGET SECONDS
#   TARGET: native_reader cvd_reader text_reader records comma_text hive pictures cherrytree_xml
#           markdown_import locked_reader
# The clang build goes to build-fuzz/. New inputs that reach new code are merged back into the
# corpus (minimised, one file each); a crash, hang, leak or oversized allocation stops the run
# and leaves its input in build-fuzz/artifacts/TARGET/, and the script then fails.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ]; then
  sed -n '2,3p' "$0" >&2
  exit 2
fi
target=$1 seconds=$2

# Longest input, and the largest single allocation (MB) any input of that length can justify.
case "$target" in
  native_reader|cvd_reader) max_len=65536 malloc_mb=32 ;;
  text_reader)              max_len=65536 malloc_mb=32 ;;
  records)                  max_len=16384 malloc_mb=32 ;;
  comma_text)               max_len=4096  malloc_mb=16 ;;
  hive)                     max_len=16384 malloc_mb=64 ;;
  # The decoders may take 32 Mpixels (128 MB of RGB32) for a header its bytes justify.
  pictures)                 max_len=32768 malloc_mb=256 ;;
  cherrytree_xml)           max_len=65536 malloc_mb=64 ;;
  markdown_import)          max_len=16384 malloc_mb=64 ;;
  # A locked notebook's plain text is never larger than the file.
  locked_reader)            max_len=8192  malloc_mb=32 ;;
  *) echo "unknown target: $target" >&2; exit 2 ;;
esac

bash scripts/deps.sh fuzz
build=build-fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DZABO_FUZZ=ON -DZABO_BUILD_TESTS=OFF -DZABO_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --target "fuzz_$target" -j"$(nproc)"

corpus=tests/fuzz/corpus/$target
# The fuzzer's working corpus keeps every input that adds a feature (a new branch, or a branch
# taken a new number of times) and stays in the build folder from run to run; the corpus in git
# takes only inputs that reach new branches, so it stays small.
work=$build/work/$target
artifacts=$build/artifacts/$target
logs=$build/logs
mkdir -p "$corpus" "$work" "$artifacts" "$logs"
log=$logs/$target-$(date -u +%Y%m%dT%H%M%SZ).log
before=$(find "$corpus" -type f | wc -l)

options=(-max_len="$max_len" -rss_limit_mb=2048 -malloc_limit_mb="$malloc_mb" -timeout=10
         -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/")
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS=suppressions=$PWD/tests/fuzz/lsan.supp
timer=()
[ -x /usr/bin/time ] && timer=(/usr/bin/time -v)
status=0
"${timer[@]}" nice -n 10 "$build/fuzz/fuzz_$target" "${options[@]}" "$work" "$corpus" >"$log" 2>&1 || status=$?

merge=("$build/fuzz/fuzz_$target" -merge=1 -use_counters=0 -max_len="$max_len")
"${merge[@]}" "$corpus" "$work" >>"$log" 2>&1 || true
after=$(find "$corpus" -type f | wc -l)
# Past a few hundred files the corpus is minimised as a whole: the smallest set of inputs that
# reaches every branch. The seeds and the regression cases of fixed faults stay under their names.
if [ "$after" -gt 300 ]; then
  minimised=$build/minimised/$target
  rm -rf "$minimised" && mkdir -p "$minimised"
  "${merge[@]}" "$minimised" "$corpus" >>"$log" 2>&1
  for kept in "$corpus"/seed-* "$corpus"/regress-*; do
    [ -e "$kept" ] && rm -f "$minimised/$(sha1sum "$kept" | cut -d' ' -f1)"
  done
  find "$corpus" -type f ! -name 'seed-*' ! -name 'regress-*' -delete
  cp "$minimised"/* "$corpus"/
  after=$(find "$corpus" -type f | wc -l)
fi

execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
wall=$(grep -o 'Elapsed (wall clock) time.*' "$log" | sed 's/.*: //' || true)
cpu_user=$(grep -o 'User time (seconds): .*' "$log" | sed 's/.*: //' || true)
cpu_sys=$(grep -o 'System time (seconds): .*' "$log" | sed 's/.*: //' || true)
echo "target=$target seconds=$seconds wall=${wall:-?} cpu_user=${cpu_user:-?} cpu_sys=${cpu_sys:-?}" \
     "execs=${execs:-?} corpus=$before->$after exit=$status log=$log"
# One line a run, for tests/fuzz/RUNS.md.
printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$(date -u +%F)" "$target" "$seconds" "${wall:-?}" \
  "${cpu_user:-?}" "${cpu_sys:-?}" "${execs:-?}" "$before" "$after" "$status" >>"$build/runs.tsv"
if [ "$status" -ne 0 ]; then
  echo "FAULT (exit $status): see $log and $artifacts/" >&2
  grep -m5 -E 'ERROR|SUMMARY|check failed|==[0-9]+==' "$log" >&2 || true
  exit 1
fi
