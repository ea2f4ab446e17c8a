#!/usr/bin/env bash
# Fuzzes one target with libFuzzer for SECONDS on its corpus, tests/fuzz/corpus/TARGET/.
# Usage: scripts/fuzz.sh TARGET SECONDS
#   TARGET: native_reader cvd_reader text_reader records comma_text hive pictures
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
found=$build/found/$target       # this run's new inputs, before they are minimised into the corpus
artifacts=$build/artifacts/$target
logs=$build/logs
mkdir -p "$corpus" "$found" "$artifacts" "$logs"
rm -f "$found"/*
log=$logs/$target-$(date -u +%Y%m%dT%H%M%SZ).log
before=$(find "$corpus" -type f | wc -l)

options=(-max_len="$max_len" -rss_limit_mb=2048 -malloc_limit_mb="$malloc_mb" -timeout=10
         -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/")
export QT_QPA_PLATFORM=offscreen
timer=()
[ -x /usr/bin/time ] && timer=(/usr/bin/time -v)
status=0
"${timer[@]}" nice -n 10 "$build/fuzz/fuzz_$target" "${options[@]}" "$found" "$corpus" >"$log" 2>&1 || status=$?

# Only what reaches new code joins the corpus.
"$build/fuzz/fuzz_$target" -merge=1 -max_len="$max_len" "$corpus" "$found" >>"$log" 2>&1 || true
after=$(find "$corpus" -type f | wc -l)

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
