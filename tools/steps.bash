# Sourced by the tools' scripts: run_step STEP COMMAND... runs one step of
# the script, its output shown and kept in STEP's log under $TW_LOG_DIR. When
# it fails, the script's last line says which step failed and where its full
# output is, and the script ends with the step's exit code.

# The log of STEP: its words joined by dashes.
step_log() {
  local name=${1//[^[:alnum:]]/-}
  printf '%s/%s.log' "$TW_LOG_DIR" "$name"
}

# Copies its input to the output and into the log FILE. A log it cannot
# write (a full disk, or the limit on the size of the files a process
# writes, whose signal would end it) stops the log, not the output.
keep_log() {
  (
    trap '' XFSZ
    exec tee "$1"
  )
}

# The step's outcome is its own exit code, whatever options the calling
# script set, never that of its log.
run_step() {
  local step=$1
  shift
  local log
  log=$(step_log "$step")
  mkdir -p "$TW_LOG_DIR" || true
  local statuses
  { "$@" 2>&1 | keep_log "$log"; statuses=("${PIPESTATUS[@]}"); } || true
  local status=${statuses[0]} where="its full output is in $log"
  if [ "${statuses[1]}" -ne 0 ]; then
    where="its output is above, since its log $log could not be written in full"
    if [ "$status" -eq 0 ]; then
      echo "tools/$(basename "$0"): $step succeeded; $where" >&2
    fi
  fi
  if [ "$status" -ne 0 ]; then
    echo "tools/$(basename "$0"): $step failed (exit code $status); $where" >&2
    exit "$status"
  fi
}
