#!/usr/bin/env bash
# Random input for the real window: builds Zabo with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-soak/, starts it on a private X server (Xvfb, openbox) on a generated notebook and
# sends it seeded random keys (every shortcut of the menus and the tree, Czech words, Tab, Escape,
# Enter), clicks, right clicks and drags, answering whatever dialog comes up at random.
# Usage: scripts/soak.sh [SECONDS] [SEED]        (defaults: 600 seconds, a fresh seed)
# It fails (exit 1) on a crash, a sanitizer report, a window that stops answering for 10 s, or a
# saved notebook that no longer loads, printing the seed and the last actions and keeping the
# evidence folder (build-soak/soak-runs/...). Exit 77: a tool it needs is missing.
# Environment:
#   SOAK_BIN=FOLDER  run the zabo and zabo-doc in FOLDER instead of building (the test run uses
#                    the normal build this way)
#   SOAK_RUNS=FOLDER where the evidence folders go (default: beside the programs)
#   SOAK_PRINT=0     cancel every print dialog (by default print jobs run, into PDF files, and
#                    the random input goes on while they run: the window must ignore it)
#   SOAK_KEEP=1      keep the evidence folder of a clean run too
# Zabo runs in a sandbox (bubblewrap): the whole file system read-only except the run's own
# folder, no network, a private /tmp, /run and /dev, no capabilities. Whatever the random input
# asks for (a save into /, a browser, a printer) cannot reach anything outside the run.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-600}
seed=${2:-$(( $(od -An -N2 -tu2 /dev/urandom) ))}
if ! [[ "$seconds" =~ ^[0-9]+$ && "$seed" =~ ^[0-9]+$ ]]; then
  sed -n '6p' "$0" >&2
  exit 2
fi

skip() { echo "skipped: $*"; exit 77; }
for tool in Xvfb openbox xdotool xprop bwrap cc; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
bwrap --ro-bind / / --unshare-pid --cap-drop ALL true 2>/dev/null ||
  skip "bubblewrap cannot make a sandbox here"

# --- The programs -----------------------------------------------------------------------------
if [ -n "${SOAK_BIN:-}" ]; then
  bin=$(cd "$SOAK_BIN" && pwd)
else
  build=$root/build-soak
  if [ ! -f "$build/CMakeCache.txt" ]; then
    launcher=()
    command -v ccache >/dev/null &&
      launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    # -O1 and line tables only: quicker to build than a release build with full debug
    # information, and the reports still name file and line.
    san="-O1 -g1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DZABO_BUILD_TESTS=OFF \
      -DZABO_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS=$san" \
      "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" "${launcher[@]}" >/dev/null || exit 1
  fi
  nice cmake --build "$build" --target zabo zabo-doc -j2 || exit 1
  bin=$build/bin
fi
[ -x "$bin/zabo" ] && [ -x "$bin/zabo-doc" ] || { echo "no zabo and zabo-doc in $bin" >&2; exit 1; }

# The rest runs on the desktop tests' private X server with its window manager. Without the
# caller's XDG folders openbox keeps its default settings: the same keys do the same everywhere.
if [ -z "${SOAK_ON_X:-}" ]; then
  exec env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME SOAK_ON_X=1 SOAK_BIN="$bin" \
    bash "$root/tests/desktop/RunUnderX.sh" bash "$root/scripts/soak.sh" "$seconds" "$seed"
fi
display=${DISPLAY#:}
. "$root/scripts/lib/window-manager.sh"

# --- The run's folder: everything the program may write ---------------------------------------
runs=${SOAK_RUNS:-$(dirname "$bin")/soak-runs}
mkdir -p "$runs"
ev=$(cd "$runs" && pwd)/$(date -u +%Y%m%dT%H%M%SZ)-seed$seed
rm -rf "$ev"
mkdir -p "$ev"/{home,cfg,xdg/config,xdg/data,xdg/state,xdg/cache,tmp,stub,san,shots}
mkdir -m 700 "$ev/run"
home=$ev/home
actions=$ev/actions.log
: >"$actions"

zabo_pid=
cleanup() {
  [ -n "$zabo_pid" ] && kill -9 "$zabo_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# What the X server knows (windows, focus) and the ping of the hang check, in one call.
cc -O2 -o "$ev/soak_x" "$root/tests/soak/soak_x.c" -lxcb 2>"$ev/soak_x.log" ||
  skip "the X client library (libxcb1-dev) is missing: $(head -n1 "$ev/soak_x.log")"

# A browser, mail program or file opener the program starts only leaves a line here.
for name in xdg-open x-www-browser sensible-browser www-browser firefox chromium gio kde-open \
            gnome-open lp lpr; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/stub.log"\n' "$name" "$ev" >"$ev/stub/$name"
  chmod +x "$ev/stub/$name"
done

# The notebook: a text with underlined titles, turned into a notebook by the program's writer.
words=(žluťoučký kůň úpěl ďábelské ódy příliš Šťastný Řehoř čeřil vodu ve džbánu Ďolíček
       úterý čtvrtek léto pondělí zápisník skupina stránka poznámka Přítel Čepice šňůra
       "Ťukání" "Dvůr" "Hřiště" "naďa" "ó" "€ 42" "Łódź" "жук" "日本" "tab	tab")
underline() {  # a line of $2 as long as the title $1
  local line
  printf -v line '%*s' "${#1}" ''
  echo "${line// /$2}"
}
{
  for ((g = 1; g <= 12; g++)); do
    title="Skupina $g ${words[g % ${#words[@]}]}"
    echo "$title"; underline "$title" =
    echo "Text skupiny $g: ${words[*]:0:8}"
    echo
    for ((p = 1; p <= g % 5 * 6 + 1; p++)); do
      title="Stránka $g.$p ${words[(g + p) % ${#words[@]}]}"
      echo "$title"; underline "$title" -
      for ((l = 1; l <= p % 7 + 1; l++)); do echo "řádek $l ${words[*]:l % 20:6}"; done
      echo
    done
  done
} >"$ev/seed.txt"
notebook=$home/notes.zbd
"$bin/zabo-doc" convert "$ev/seed.txt" "$notebook" || { echo "zabo-doc convert failed" >&2; exit 1; }

# --- Zabo in its sandbox ----------------------------------------------------------------------
san_opts="log_path=$ev/san/report:print_stacktrace=1:halt_on_error=1"
lsan_supp=$root/tests/soak/lsan.supp
starts=0
start_zabo() {
  starts=$((starts + 1))
  echo "--- start $starts" >>"$ev/zabo.log"
  # The programs and the suppressions may live under /tmp (a clone there): seen through the
  # private /tmp, read-only.
  bwrap --ro-bind / / --dev /dev --proc /proc --tmpfs /tmp --tmpfs /run \
    --ro-bind "$bin" "$bin" --ro-bind "$lsan_supp" "$lsan_supp" --bind "$ev" "$ev" \
    --ro-bind "/tmp/.X11-unix/X$display" "/tmp/.X11-unix/X$display" \
    --unshare-pid --unshare-net --unshare-ipc --die-with-parent --cap-drop ALL --chdir "$home" \
    --clearenv --setenv PATH "$ev/stub:/usr/bin:/bin" --setenv DISPLAY "$DISPLAY" \
    --setenv HOME "$home" --setenv LANG C.UTF-8 --setenv TMPDIR "$ev/tmp" \
    --setenv ZABO_CONFIG_HOME "$ev/cfg" --setenv XDG_CONFIG_HOME "$ev/xdg/config" \
    --setenv XDG_DATA_HOME "$ev/xdg/data" --setenv XDG_STATE_HOME "$ev/xdg/state" \
    --setenv XDG_CACHE_HOME "$ev/xdg/cache" --setenv XDG_RUNTIME_DIR "$ev/run" \
    --setenv BROWSER "$ev/stub/x-www-browser" --setenv QT_QPA_PLATFORM xcb \
    --setenv ASAN_OPTIONS "$san_opts:detect_leaks=1" \
    --setenv LSAN_OPTIONS "suppressions=$lsan_supp:print_suppressions=0" \
    --setenv UBSAN_OPTIONS "$san_opts" \
    "$bin/zabo" "$@" >>"$ev/zabo.log" 2>&1 &
  zabo_pid=$!
}

# --- What went wrong, and the way to see it again ---------------------------------------------
started_at=$EPOCHSECONDS
count=0
fail() {
  echo "FAILED: $*" | tee "$ev/FAILED"
  /usr/bin/import -window root "$ev/shots/failure.png" 2>/dev/null
  echo "seed=$seed seconds=$seconds actions=$count starts=$starts elapsed=$(($EPOCHSECONDS - started_at))s"
  echo "replay: scripts/soak.sh $seconds $seed"
  echo "last actions:"
  tail -n 30 "$actions" | sed 's/^/  /'
  for report in "$ev"/san/report*; do
    [ -e "$report" ] || continue
    echo "--- $report"
    head -n 40 "$report"
  done
  if [ -e "$ev/screen.txt" ]; then
    echo "--- the screen"
    head -n 20 "$ev/screen.txt"
  fi
  echo "--- the program's output (end)"
  tail -n 20 "$ev/zabo.log"
  echo "evidence: $ev"
  exit 1
}
check_reports() {
  local report
  for report in "$ev"/san/report*; do
    [ -e "$report" ] && fail "a sanitizer report: $report"
  done
}

# --- The windows on the private display: every one is Zabo's ----------------------------------
# Fills main (the main window), modal (a modal window, else empty), all (every client window),
# names[window] and places[window] ("x y width height"), focus and answer (ok, timeout, none).
declare -A names places
scan_windows() {
  main= modal= focus= answer=none all=()
  names=() places=()
  local line word id kind x y w h title
  while IFS= read -r line; do
    read -r word id kind x y w h title <<<"$line"
    case $word in
      window)
        all+=("$id")
        names[$id]=$title
        places[$id]="$x $y $w $h"
        case $kind in main) main=$id ;; modal) modal=$id ;; esac
        ;;
      focus) focus=$id ;;
      ping) answer=$id ;;
    esac
  done < <("$ev/soak_x" 10)
}

# --- The random actions -----------------------------------------------------------------------
RANDOM=$seed
# No command substitution for anything random: a subshell's draws would not advance the seeded
# sequence of this shell.
pick() { local a=("$@"); picked=${a[RANDOM % ${#a[@]}]}; }
# Every shortcut of the menus, the tree, the editor and the window.
shortcuts=(ctrl+n ctrl+o ctrl+s ctrl+q ctrl+z ctrl+r F1 F9 ctrl+x ctrl+c ctrl+v ctrl+a shift+F5
           ctrl+F5 F5 alt+1 alt+2 alt+3 alt+4 alt+5 F7 shift+F4 F2 F8 ctrl+Prior ctrl+Next
           ctrl+shift+Prior ctrl+shift+Next F11 F12 F3 ctrl+f Delete Insert shift+Delete
           shift+Insert ctrl+Insert alt+BackSpace Scroll_Lock KP_Subtract ctrl+Return shift+Return)
[ "${SOAK_PRINT:-1}" = 0 ] || shortcuts+=(ctrl+p)
# Menus by their letters, and what moves inside them.
menu_keys=(alt+s alt+a alt+z alt+t alt+n alt+v F10 s a z t n v k o u j p d l c h Down Up Left
           Right Return Escape)
plain_keys=(Tab shift+Tab Escape Return Up Down Left Right Home End Prior Next BackSpace space
            shift+Down shift+Up shift+End ctrl+Home ctrl+End Menu)
dialog_keys=(Return Escape Tab shift+Tab space Return Escape Escape Up Down)

act() {  # records an action, then does it
  count=$((count + 1))
  local ds=$(( ${EPOCHREALTIME//[.,]/} / 100000 - started_at * 10 ))
  printf '%d t=%d.%ds %s\n' "$count" $((ds / 10)) $((ds % 10)) "$*" >>"$actions"
  "$@" >/dev/null 2>&1
}
point_in() {  # a random point inside the window, into point ("x y")
  local x y w h
  read -r x y w h <<<"${places[$1]:-}"
  [ -n "${h:-}" ] && [ "$w" -gt 4 ] && [ "$h" -gt 4 ] || return 1
  point="$((x + 2 + RANDOM % (w - 4))) $((y + 2 + RANDOM % (h - 4)))"
}
mouse_action() {  # in window $1
  local p q
  point_in "$1" || return
  p=$point
  case $((RANDOM % 10)) in
    0|1|2|3) act xdotool mousemove $p click 1 ;;
    4|5) act xdotool mousemove $p click 3 ;;
    6) act xdotool mousemove $p click --repeat 2 1 ;;
    7|8)
      point_in "$1" || return
      q=$point
      act xdotool mousemove $p mousedown 1 mousemove_relative 8 8 sleep 0.1 mousemove $q sleep 0.1 \
        mouseup 1 ;;
    9) pick 4 5; act xdotool mousemove $p click "$picked" ;;
  esac
}
type_words() {
  local text n
  text=${words[RANDOM % ${#words[@]}]}
  for ((n = RANDOM % 3; n > 0; n--)); do text+=" ${words[RANDOM % ${#words[@]}]}"; done
  act xdotool type --delay 15 -- "$text"
}
random_action() {
  if [ -n "$modal" ]; then
    # A question or dialog: answered at random, sometimes worked with first.
    case $((RANDOM % 8)) in
      0|1|2|3|4) pick "${dialog_keys[@]}"; act xdotool key "$picked" ;;
      5) type_words ;;
      *) mouse_action "$modal" ;;
    esac
    return
  fi
  case $((RANDOM % 20)) in
    0|1|2|3|4) pick "${shortcuts[@]}"; act xdotool key "$picked" ;;
    5|6) pick "${menu_keys[@]}"; act xdotool key "$picked" ;;
    7|8|9|10) pick "${plain_keys[@]}"; act xdotool key "$picked" ;;
    11|12|13) type_words ;;
    *) mouse_action "${main:-${all[0]:-}}" ;;
  esac
}

# Every notebook the program saved must load again. Files still being replaced are looked at
# again after a moment.
stamp=$ev/checked.stamp
touch -d '1970-01-02' "$stamp"
saved=0
check_saved() {
  local next=$ev/next.stamp file
  touch "$next"
  while IFS= read -r -d '' file; do
    case "${file,,}" in
      *.pdf|*.desktop|*.tmp|*.lock|*/.*) continue ;;
      # The pages of a Markdown export are not notebooks.
      *.md) continue ;;
    esac
    # An HTML export is not a notebook either; it must be whole (written aside, then renamed).
    if [ "$(head -c 15 "$file" 2>/dev/null | tr -d '\0')" = "<!DOCTYPE html>" ]; then
      [ "$(tail -c 8 "$file")" = "</html>" ] || fail "the exported page $file is cut off"
      continue
    fi
    if ! "$bin/zabo-doc" dump "$file" >/dev/null 2>"$ev/dump.err"; then
      sleep 1
      [ -e "$file" ] && [ "$file" -ot "$next" ] || continue
      "$bin/zabo-doc" dump "$file" >/dev/null 2>"$ev/dump.err" ||
        fail "the saved notebook $file no longer loads: $(head -n1 "$ev/dump.err")"
    fi
    saved=$((saved + 1))
  done < <(find "$home" "$ev/xdg/state" -type f -newer "$stamp" ! -newer "$next" -print0)
  mv "$next" "$stamp"
}

# --- The run ----------------------------------------------------------------------------------
echo "soak: seed=$seed seconds=$seconds programs=$bin evidence=$ev"
start_zabo "$notebook"
deadline=$((started_at + seconds))
no_window_since=$EPOCHSECONDS
last_check=0
shot_at=$((started_at + seconds / 2))
while [ "$EPOCHSECONDS" -lt "$deadline" ]; do
  if ! kill -0 "$zabo_pid" 2>/dev/null; then
    wait "$zabo_pid"
    status=$?
    zabo_pid=
    check_reports
    [ "$status" -eq 0 ] || fail "zabo ended with status $status"
    # Ended by the user (Konec, the window closed): it starts again on the notebook.
    echo "$count t=$(($EPOCHSECONDS - started_at))s zabo ended normally; started again" >>"$actions"
    start_zabo "$notebook"
    no_window_since=$EPOCHSECONDS
    continue
  fi
  check_reports
  scan_windows
  if [ ${#all[@]} -eq 0 ]; then
    if [ $(($EPOCHSECONDS - no_window_since)) -ge 30 ]; then
      # What the screen holds instead: a window manager that went away, or windows of the
      # program it never took.
      xwininfo -root -children >"$ev/screen.txt" 2>&1
      fail "no window for 30 s; $(has_window_manager && echo "a window manager" ||
        echo "no window manager") on the screen, $(grep -c '^ *0x' "$ev/screen.txt") windows on it"
    fi
    sleep 0.2
    continue
  fi
  no_window_since=$EPOCHSECONDS
  # A window that does not answer for 10 s: the program hangs.
  if [ "$answer" = timeout ] && kill -0 "$zabo_pid" 2>/dev/null; then
    fail "the window did not answer for 10 s"
  fi

  # The print dialog: cancelled with SOAK_PRINT=0; otherwise half the time confirmed at once, and
  # the PDF file dialog that follows confirmed too, so that jobs really run (random keys alone
  # seldom get through both dialogs).
  print_step=${print_step:-}
  for w in "${all[@]}"; do
    if [ "${names[$w]}" = "Tisk" ]; then
      if [ "${SOAK_PRINT:-1}" = 0 ]; then
        act xdotool windowactivate --sync "$w" key Escape
        continue 2
      fi
      if [ -z "$print_step" ] && [ $((RANDOM % 2)) -eq 0 ]; then
        act xdotool windowactivate --sync "$w" key Return
        print_step=$w print_since=$EPOCHSECONDS
        continue 2
      fi
    fi
  done
  if [ -n "$print_step" ]; then
    # The dialog after the print dialog (the PDF's name, or an error) gets Return once.
    if [ -n "$modal" ] && [ "$modal" != "$print_step" ]; then
      act xdotool windowactivate --sync "$modal" key Return
      print_step=
      continue
    fi
    # No such dialog within 5 s: the print dialog refused, or was answered otherwise.
    [ $((EPOCHSECONDS - print_since)) -lt 5 ] || print_step=
  fi

  # Input goes where the focus is; with the focus nowhere, the top window gets it.
  if [ -z "$focus" ] || [ $((focus)) -le 1 ]; then
    act xdotool windowactivate --sync "${modal:-${main:-${all[0]}}}"
  fi
  # A few actions a look at the windows: each look costs a moment on a busy machine.
  for ((n = 1 + RANDOM % 3; n > 0; n--)); do random_action; done

  now=$EPOCHSECONDS
  if [ $((now - last_check)) -ge 5 ]; then
    check_saved
    last_check=$now
  fi
  if [ -n "$shot_at" ] && [ "$now" -ge "$shot_at" ]; then
    /usr/bin/import -window root "$ev/shots/middle.png" 2>/dev/null
    shot_at=
  fi
done

# The end: the program must still answer, then it is closed without saving.
scan_windows
[ "$answer" = timeout ] && fail "the window did not answer at the end"
kill -TERM "$zabo_pid" 2>/dev/null
for _ in $(seq 50); do kill -0 "$zabo_pid" 2>/dev/null || break; sleep 0.1; done
kill -9 "$zabo_pid" 2>/dev/null
wait "$zabo_pid" 2>/dev/null
zabo_pid=
check_reports
check_saved
elapsed=$(($EPOCHSECONDS - started_at))
pdfs=$(find "$ev" -name '*.pdf' -type f | wc -l)
echo "soak passed: seed=$seed seconds=$seconds elapsed=${elapsed}s actions=$count starts=$starts saved-files-checked=$saved printed-pdfs=$pdfs"
printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$(date -u +%F)" "$seed" "$seconds" "$count" "$starts" "$saved" \
  "$(basename "$(dirname "$bin")")" >>"$runs/runs.tsv"
[ "${SOAK_KEEP:-}" = 1 ] || rm -rf "$ev"
exit 0
