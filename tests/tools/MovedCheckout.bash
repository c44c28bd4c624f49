#!/usr/bin/env bash
# bash MovedCheckout.bash <source root>
# tools/build from a copy of the checkout in a folder whose path holds '&',
# '$', a quote, blanks, parentheses and letters beyond ASCII; then, the
# checkout moved, its own build/ configured afresh with its logs kept; and
# a build folder named by BUILD_DIR that was configured for another
# checkout only named, never removed. Each build makes every program's
# icons alone. It leaves nothing behind.
set -u
shopt -s nullglob dotglob
source=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tidewhirl-moved-checkout-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The build writes nothing outside this test's folder: no compiler cache,
# and the logs and build folder are the checkout's own, not those of the
# script that runs the tests.
export CCACHE_DISABLE=1
unset TW_LOG_DIR BUILD_DIR
faults=0
fault() {
  echo "$*" >&2
  faults=$((faults + 1))
}

first="$work/R&D (2026)/Zoë's jobs & co \$USER/tidewhirl"
second="$work/moved (2)/tidewhirl"
copy="$work/copied/tidewhirl"
mkdir -p "$first" "${second%/*}" "${copy%/*}"
# The checkout's files, without its repository and build folders.
for entry in "$source"/*; do
  if [ "${entry##*/}" != .git ] && [ ! -f "$entry/CMakeCache.txt" ]; then
    cp -R "$entry" "$first/"
  fi
done

# build CHECKOUT [BUILD_DIR]: runs CHECKOUT's tools/build; its output is in
# $work/output, its exit code in `status`.
build() {
  local checkout=$1
  shift
  env "$@" "$checkout/tools/build" --target tw_icons >"$work/output" 2>&1
  status=$?
}
build "$first"
[ "$status" -eq 0 ] || fault "tools/build in $first ended with $status: $(cat "$work/output")"

mv "$first" "$second"
echo "an earlier run's log" >"$second/build/logs/earlier.log"
build "$second"
[ "$status" -eq 0 ] || fault "tools/build after the move ended with $status: $(cat "$work/output")"
said="tools/build: $second/build was configured for the checkout in $first; it is configured afresh"
grep -qxF "$said" "$work/output" || fault "tools/build after the move did not say \"$said\": $(cat "$work/output")"
[ -f "$second/build/logs/earlier.log" ] || fault "the logs of build/ were not kept"
grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$second" "$second/build/CMakeCache.txt" ||
  fault "build/ after the move is not configured for $second"

cp -R "$second" "$copy"
build "$copy" BUILD_DIR="$second/build"
said="tools/build: $second/build was configured for the source folder $second as $second/build; remove it, or name another BUILD_DIR"
[ "$status" -eq 1 ] || fault "tools/build with another checkout's BUILD_DIR ended with $status"
[ "$(cat "$work/output")" = "$said" ] || fault "tools/build with another checkout's BUILD_DIR did not say \"$said\" alone: $(cat "$work/output")"
[ -f "$second/build/logs/earlier.log" ] && [ -f "$second/build/CMakeCache.txt" ] ||
  fault "tools/build changed a build folder that BUILD_DIR named"
[ "$faults" -eq 0 ]
