#!/usr/bin/env bash
# The window opening the 200,000-page notebook and the 1,010,000-page one (10,000 groups of 100
# pages of 100 bytes) as a whole process, beside the model load alone of the same file
# (load_notebook), and the window started without a notebook; with a second build folder (an
# earlier version, see build_baseline.sh) the same for it, all in one run. zabo runs on a private
# X server (Xvfb with openbox).
#
# "open" is the time from the start of zabo to its window shown with the notebook's name in the
# title, with the memory (RSS) and the page faults (minor and major) of the process at that
# moment and its peak memory; "load" the same for load_notebook from start to end, and its own
# timing of the load. Medians of RUNS runs; the peak memory is the largest.
#
#   bench/zabo_window_open.sh BUILD_DIR [RUNS] [BEFORE_BUILD_DIR]
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [RUNS] [BEFORE_BUILD_DIR]}
runs=${2:-5}
before=${3:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/zabo-window-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
openbox >/dev/null 2>&1 &
pids+=($!)

"$build/bench/write_large_notebook" "$work/large.zbd"
"$build/bench/write_large_notebook" "$work/huge.zbd" 10000 100 100
cat "$work/large.zbd" "$work/huge.zbd" >/dev/null  # every run starts from a warm page cache

# A settings folder of its own per start, where the first start's questions are behind it.
fresh_settings() {
  rm -rf "$work/cfg"
  mkdir -m 700 "$work/cfg" "$work/cfg/run" 2>/dev/null || true
  export ZABO_CONFIG_HOME="$work/cfg" XDG_STATE_HOME="$work/cfg/state" XDG_RUNTIME_DIR="$work/cfg/run"
  export XDG_CONFIG_HOME="$work/cfg/xdg-config" XDG_DATA_HOME="$work/cfg/xdg-data"
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vantorel\\Zabo\\1.90\\MainForm\\FileAssociations]\r\n"CheckOnAppStart"="False"\r\n\r\n' \
    >"$work/cfg/registry.reg"
}

# open_once NAME BIN TITLE [FILE]: starts BIN/zabo, waits for a shown window titled TITLE and
# appends "NAME seconds rss_kb faults peak_kb" to the results.
open_once() {
  local name=$1 bin=$2 title=$3
  shift 3
  fresh_settings
  local start end pid
  start=$(date +%s%N)
  "$bin/zabo" "$@" >/dev/null 2>&1 &
  pid=$!
  pids+=("$pid")
  until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "zabo ended before it showed $title" >&2; exit 1; }
  done
  end=$(date +%s%N)
  local rss hwm faults
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
  hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  faults=$(awk '{ print $10 + $12 }' "/proc/$pid/stat")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$name $(((end - start) / 1000000)) $rss $faults $hwm" >>"$work/results.txt"
}

# load_once NAME BIN FILE: load_notebook as a process; "NAME seconds rss_kb faults peak_kb load_s".
load_once() {
  local name=$1 bin=$2 file=$3 start end took
  start=$(date +%s%N)
  took=$(/usr/bin/time -o "$work/time.txt" -f '%M %R %F' "$bin/bench/load_notebook" "$file")
  end=$(date +%s%N)
  read -r kb minor major <"$work/time.txt"
  echo "$name $(((end - start) / 1000000)) $kb $((minor + major)) $kb $took" >>"$work/results.txt"
}

builds=("$build")
[ -n "$before" ] && builds+=("$before")
: >"$work/results.txt"
for _ in $(seq "$runs"); do
  for bin in "${builds[@]}"; do
    tag=
    [ "$bin" = "$before" ] && tag=-before
    open_once "empty$tag" "$bin/bin" ' - Zabo$'
    for file in large huge; do
      open_once "open-$file$tag" "$bin/bin" "^$file - Zabo\$" "$work/$file.zbd"
      load_once "load-$file$tag" "$bin" "$work/$file.zbd"
    done
  done
done

for file in large huge; do
  echo "$file.zbd: $(stat -c %s "$work/$file.zbd") bytes"
done
echo "Medians of $runs runs (peak memory: the largest)"
printf '%-20s %8s %8s %8s %9s %8s\n' step "wall ms" "load ms" "RSS MB" faults "peak MB"
for name in $(awk '{ print $1 }' "$work/results.txt" | awk '!seen[$0]++'); do
  grep "^$name " "$work/results.txt" | awk '
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return a[int((n + 1) / 2)]
    }
    { ms[NR] = $2; rss[NR] = $3; faults[NR] = $4; load[NR] = $6 * 1000; if ($5 > peak) peak = $5; name = $1 }
    END { l = median(load, NR)
          printf "%-20s %8d %8s %8.1f %9d %8.1f\n", name, median(ms, NR), l ? sprintf("%d", l) : "-",
                 median(rss, NR) / 1024, median(faults, NR), peak / 1024 }'
done
