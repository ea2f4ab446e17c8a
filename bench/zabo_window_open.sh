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
# Also the 200,000 pages locked with a password (the programs' own key
# limits): "open-locked" is the same time less the wait for the password, which is typed as soon
# as its dialog shows, so the key derivation is in it; "open-tiny-locked" the same for an empty
# locked notebook, whose time past the empty window's is the derivation as the window pays it;
# "derive" is the derivation as zabo-doc pays it, dumping a new locked notebook less dumping it
# plain. The last lines weigh the locked open, less either derivation, against the plain one.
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
printf 'benchmark heslo\n' >"$work/password"
"$build/bin/zabo-doc" convert "$work/large.zbd" "$work/locked.zbd" --lock --password-file "$work/password"
"$build/bin/zabo-doc" new "$work/tiny.zbd"
"$build/bin/zabo-doc" convert "$work/tiny.zbd" "$work/tiny-locked.zbd" --lock --password-file "$work/password"
# every run starts from a warm page cache
cat "$work/large.zbd" "$work/huge.zbd" "$work/locked.zbd" >/dev/null

# A settings folder of its own per start, where the first start's questions are behind it.
fresh_settings() {
  rm -rf "$work/cfg"
  mkdir -m 700 "$work/cfg" "$work/cfg/run" 2>/dev/null || true
  export ZABO_CONFIG_HOME="$work/cfg" XDG_STATE_HOME="$work/cfg/state" XDG_RUNTIME_DIR="$work/cfg/run"
  export XDG_CONFIG_HOME="$work/cfg/xdg-config" XDG_DATA_HOME="$work/cfg/xdg-data"
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vantorel\\Zabo\\1.90\\MainForm\\FileAssociations]\r\n"CheckOnAppStart"="False"\r\n\r\n' \
    >"$work/cfg/registry.reg"
}

# wait_for_window PID TITLE: until zabo (PID) shows a window whose title matches TITLE. It looks
# every 10 ms: looking without a pause would take a core and the X server's time from zabo on
# a machine of two, and slowed a locked notebook's key derivation by a quarter.
wait_for_window() {
  until xdotool search --onlyvisible --name "$2" >/dev/null 2>&1; do
    kill -0 "$1" 2>/dev/null || { echo "zabo ended before it showed $2" >&2; exit 1; }
    sleep 0.01
  done
}

# record NAME PID MILLISECONDS: appends "NAME milliseconds rss_kb faults peak_kb" of zabo (PID)
# as it is now to the results, and ends it.
record() {
  local rss hwm faults
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$2/status")
  hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$2/status")
  faults=$(awk '{ print $10 + $12 }' "/proc/$2/stat")
  kill "$2"
  wait "$2" 2>/dev/null || true
  echo "$1 $3 $rss $faults $hwm" >>"$work/results.txt"
}

# start_zabo BIN [FILE]: starts BIN/zabo with settings of its own; sets start (ns) and pid.
start_zabo() {
  local bin=$1
  shift
  fresh_settings
  start=$(date +%s%N)
  "$bin/zabo" "$@" >/dev/null 2>&1 &
  pid=$!
  pids+=("$pid")
}

# open_once NAME BIN TITLE [FILE]: starts BIN/zabo, waits for a shown window titled TITLE and
# records it.
open_once() {
  local name=$1 bin=$2 title=$3 start end pid
  shift 3
  start_zabo "$bin" "$@"
  wait_for_window "$pid" "$title"
  end=$(date +%s%N)
  record "$name" "$pid" $(((end - start) / 1000000))
}

# open_locked_once NAME BIN FILE: as open_once for a locked notebook (FILE.zbd), less the wait for
# its password.
open_locked_once() {
  local name=$1 bin=$2 file=$3 start asked typed end pid
  start_zabo "$bin" "$work/$file.zbd"
  wait_for_window "$pid" '^Dokument zamčený heslem$'
  asked=$(date +%s%N)
  xdotool type --delay 0 "$(head -n1 "$work/password")"
  xdotool key Return
  typed=$(date +%s%N)
  wait_for_window "$pid" "^$file - Zabo\$"
  end=$(date +%s%N)
  record "$name" "$pid" $(((asked - start + end - typed) / 1000000))
}

# derive_once NAME BIN: the key derivation of a fresh process, "NAME milliseconds 0 0 0".
derive_once() {
  local name=$1 bin=$2 a b c
  a=$(date +%s%N)
  "$bin/zabo-doc" dump "$work/tiny.zbd" >/dev/null
  b=$(date +%s%N)
  "$bin/zabo-doc" dump "$work/tiny-locked.zbd" --password-file "$work/password" >/dev/null
  c=$(date +%s%N)
  echo "$name $(((c - b - (b - a)) / 1000000)) 0 0 0" >>"$work/results.txt"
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
    open_locked_once "open-locked$tag" "$bin/bin" locked
    open_locked_once "open-tiny-locked$tag" "$bin/bin" tiny-locked
    derive_once "derive$tag" "$bin/bin"
  done
done

for file in large huge; do
  echo "$file.zbd: $(stat -c %s "$work/$file.zbd") bytes"
done
echo "Medians of $runs runs (peak memory: the largest)"
printf '%-20s %8s %8s %8s %9s %8s\n' step "wall ms" "load ms" "RSS MiB" faults "peak MiB"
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
awk '
  # The median of one column (ms or kb) over the rows of a step.
  function median_of(name, column,   n, i, j, t, a) {
    n = 0
    for (i = 1; i <= rows; i++) if (names[i] == name) a[++n] = column[i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n ? a[int((n + 1) / 2)] : -1
  }
  function median(name) { return median_of(name, ms) }
  function rss(name) { return median_of(name, kb) }
  { rows++; names[rows] = $1; ms[rows] = $2; kb[rows] = $3 }
  function weigh(tag,   plain, locked, window, doc) {
    plain = median("open-large" tag); locked = median("open-locked" tag)
    if (plain <= 0 || locked <= 0) return
    window = median("open-tiny-locked" tag) - median("empty" tag); doc = median("derive" tag)
    printf "open-locked%s less the window'"'"'s derivation (%d ms): %d ms = %.2f x open-large%s\n",
           tag, window, locked - window, (locked - window) / plain, tag
    printf "open-locked%s less zabo-doc'"'"'s derivation (%d ms): %d ms = %.2f x open-large%s\n",
           tag, doc, locked - doc, (locked - doc) / plain, tag
  }
  # The memory of the window once the notebook shows, against the file (bytes to bytes).
  function memory(tag,   k) {
    k = rss("open-large" tag)
    if (k > 0) printf "open-large%s RSS: %.1f MiB = %.2f x large.zbd\n", tag, k / 1024, k * 1024 / size
  }
  END { weigh(""); weigh("-before"); memory(""); memory("-before") }' size="$(stat -c %s "$work/large.zbd")" "$work/results.txt"
