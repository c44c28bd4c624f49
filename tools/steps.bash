# Sourced by the tools' scripts: run_step STEP COMMAND... runs one step of
# the script, its output shown and kept in STEP's log under $TW_LOG_DIR. When
# it fails, the script's last line says which step failed and where its full
# output is, and the script ends with the step's exit code.

# The log of STEP: its words joined by dashes.
step_log() {
  local name=${1//[^[:alnum:]]/-}
  printf '%s/%s.log' "$TW_LOG_DIR" "$name"
}

run_step() {
  local step=$1
  shift
  local log
  log=$(step_log "$step")
  mkdir -p "$TW_LOG_DIR"
  local status=0
  "$@" 2>&1 | tee "$log" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "tools/$(basename "$0"): $step failed (exit code $status); its full output is in $log" >&2
    exit "$status"
  fi
}
