# Sourced by the desktop scripts: what several of them do.
# wait_for SECONDS COMMAND...: true once the command succeeds.
wait_for() {
  local tries=$(($1 * 10)); shift
  for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# end_processes_with NAME=VALUE PGREP_ARGUMENTS...: ends the processes pgrep lists whose
# environment holds that setting: the test's own, whoever started them.
end_processes_with() {
  local setting=$1 pid; shift
  for pid in $(pgrep "$@" 2>/dev/null); do
    grep -qz "^$setting\$" "/proc/$pid/environ" 2>/dev/null && kill "$pid"
  done
}

# own_zabo_folders FOLDER: every folder Zabo keeps things in is under FOLDER (the test's own), and
# its start asks nothing (the file-type test is off).
own_zabo_folders() {
  export ZABO_CONFIG_HOME="$1/cfg" XDG_STATE_HOME="$1/state" XDG_RUNTIME_DIR="$1/run"
  export XDG_CONFIG_HOME="$1/xdg-config" XDG_DATA_HOME="$1/xdg-data"
  mkdir -m 700 "$1/cfg" "$1/run"
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vantorel\\Zabo\\1.90\\MainForm\\FileAssociations]\r\n"CheckOnAppStart"="False"\r\n\r\n' \
    >"$1/cfg/registry.reg"
}
