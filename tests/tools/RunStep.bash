#!/usr/bin/env bash
# bash RunStep.bash <source root>
# A tool script's step (run_step of tools/steps.bash) ends the script with
# the step's own exit code, whatever options the script set; a log it
# cannot write in full (the limit on the size of the files a process writes,
# a full disk) costs neither the step nor its output on the screen. Each
# case runs a tool script of its own that sources the real steps.bash. It
# leaves nothing behind.
set -u
top=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tidewhirl-run-step-XXXXXX")
trap 'rm -rf "$work"' EXIT
faults=0
fault() {
  echo "$case: $*" >&2
  faults=$((faults + 1))
}

# The step writes more than the 1 KiB a limited log takes.
step_output=$(head -c 5000 /dev/zero | tr '\0' x; echo; echo 'end of the step')

# The tool's options | where its log goes: free, limited (ulimit -f 1, one
# KiB), full (/dev/full) | the step's exit code.
cases=(
  "set -eu|free|0"
  "set -eu|free|3"
  "set -euo pipefail|free|3"
  "set +e|free|3"
  "set -eu|limited|0"
  "set -euo pipefail|limited|0"
  "set -eu|limited|4"
  "set -euo pipefail|full|0"
  "set -eu|full|5"
)
for case in "${cases[@]}"; do
  IFS='|' read -r options log_kind code <<<"$case"
  rm -rf "$work/logs" "$work/out" "$work/err"
  mkdir "$work/logs"
  log=$work/logs/the-step.log
  limit=
  case $log_kind in
    limited) limit='ulimit -f 1' ;;
    full) ln -s /dev/full "$log" ;;
  esac
  {
    echo '#!/usr/bin/env bash'
    echo "$options"
    echo "$limit"
    echo "export TW_LOG_DIR=$(printf %q "$work/logs")"
    echo ". $(printf %q "$top/tools/steps.bash")"
    echo "run_step 'the step' sh -c 'head -c 5000 /dev/zero | tr \"\\0\" x; echo; echo \"end of the step\"; exit \$1' sh $code"
    echo 'echo after'
  } >"$work/tool"
  chmod +x "$work/tool"
  # The output goes through a pipe, which no size limit shortens.
  "$work/tool" 2>"$work/err" | cat >"$work/out"
  status=${PIPESTATUS[0]}
  out=$(cat "$work/out")
  last=$(tail -n 1 "$work/err")

  [ "$status" -eq "$code" ] || fault "the tool ended with $status, not the step's $code"
  expected=$step_output
  [ "$code" -ne 0 ] || expected+=$'\nafter'
  [ "$out" = "$expected" ] || fault "the output shown is not the step's: $(head -c 200 "$work/out")"
  if [ "$code" -ne 0 ]; then
    [[ $last == "tools/tool: the step failed (exit code $code); "* ]] || fault "the last line does not name the step: $last"
  fi
  case $log_kind in
    free)
      [ "$(cat "$log")" = "$step_output" ] || fault "the log is not the step's output"
      [ ! -s "$work/err" ] || [ "$code" -ne 0 ] || fault "a step that succeeded said: $(cat "$work/err")"
      ;;
    limited | full)
      [[ $last == *"its log $log could not be written in full" ]] || fault "nothing says the log is short: $last"
      ;;
  esac
  if [ "$log_kind" = limited ]; then
    [ "$(head -c 1024 <<<"$step_output")" = "$(cat "$log")" ] || fault "the log does not hold the first KiB"
  fi
done
[ "$faults" -eq 0 ]
