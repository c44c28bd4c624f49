#!/usr/bin/env bash
# bash MovedCheckout.bash <source root>
# tools/build from a copy of the checkout in a folder whose path holds '&',
# '$', a quote, blanks, parentheses and letters beyond ASCII. Its own build/,
# configured with a generator that does not keep it built there, is
# configured afresh with one that does; a folder BUILD_DIR names keeps its
# generator and says how to change it. The checkout moved, its own build/ is
# configured afresh. Configured afresh, build/ keeps its logs, a fuzzer's
# findings and a file of the user's, byte for byte. A build folder named by
# BUILD_DIR that was configured for another checkout, the checkout's own
# build/ among them, is only named, never removed; a build/ that is a link is
# followed into the folder it names, made when missing, only named when
# that folder was configured for another checkout, and refused in a line
# when it leads to a file or to a folder that cannot be made. Each build makes every
# program's icons alone. It leaves nothing behind.
set -u
source=$1
. "$source/tests/tools/BuildToolTest.bash" moved-checkout

first="$work/R&D (2026)/Zoë's jobs & co \$USER/tidewhirl"
second="$work/moved (2)/tidewhirl"
third="$work/moved again/tidewhirl"
copy="$work/copied/tidewhirl"
copy_checkout "$source" "$first"
mkdir -p "${second%/*}" "${third%/*}" "${copy%/*}"

# build CHECKOUT [BUILD_DIR]: runs CHECKOUT's tools/build; its output is in
# $work/output, its exit code in `status`.
build() {
  local checkout=$1
  shift
  env "$@" "$checkout/tools/build" --target tw_icons >"$work/output" 2>&1
  status=$?
}
# kept FOLDER WHEN: the files the tools did not make are in FOLDER as they
# were put there.
kept() {
  cmp -s "$1/fuzz-findings/crash-1" "$work/crash-1" && cmp -s "$1/mine" "$work/mine" ||
    fault "the files the tools did not make were not kept in $1 $2"
}
printf 'a crash\0\377' >"$work/crash-1"
echo "a file of the user's" >"$work/mine"

# Configured with Ninja, which cannot keep it built where a path holds '&':
# the checkout's own build/ is configured afresh with Make; a folder
# BUILD_DIR names keeps Ninja.
for folder in "$first/build" "$work/named build"; do
  cmake -S "$first" -B "$folder" -G Ninja >/dev/null 2>&1 || fault "configuring $folder with Ninja failed"
done
mkdir "$first/build/fuzz-findings"
cp "$work/crash-1" "$first/build/fuzz-findings/"
cp "$work/mine" "$first/build/"
build "$first"
[ "$status" -eq 0 ] || fault "tools/build in $first ended with $status: $(cat "$work/output")"
redoes="which remakes everything there each time (its paths hold '&')"
said="tools/build: $first/build was configured with Ninja, $redoes; it is configured afresh with Unix Makefiles"
grep -qxF "$said" "$work/output" || fault "tools/build in $first did not say \"$said\": $(cat "$work/output")"
grep -qxF "CMAKE_GENERATOR:INTERNAL=Unix Makefiles" "$first/build/CMakeCache.txt" ||
  fault "build/ in $first is not configured with Make"
kept "$first/build" "after the generator changed"
build "$first" BUILD_DIR="$work/named build"
said="tools/build: $work/named build keeps Ninja, $redoes; remove its CMakeCache.txt and CMakeFiles/ for it to be configured with Unix Makefiles"
[ "$status" -eq 0 ] && [ "$(grep -c '^tools/' "$work/output")" -eq 1 ] && grep -qxF "$said" "$work/output" ||
  fault "tools/build with BUILD_DIR configured with Ninja ended with $status without saying \"$said\" alone: $(cat "$work/output")"

mv "$first" "$second"
echo "an earlier run's log" >"$second/build/logs/earlier.log"
build "$second"
[ "$status" -eq 0 ] || fault "tools/build after the move ended with $status: $(cat "$work/output")"
said="tools/build: $second/build was configured for the checkout in $first; it is configured afresh"
grep -qxF "$said" "$work/output" || fault "tools/build after the move did not say \"$said\": $(cat "$work/output")"
[ -f "$second/build/logs/earlier.log" ] || fault "the logs of build/ were not kept"
grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$second" "$second/build/CMakeCache.txt" ||
  fault "build/ after the move is not configured for $second"
kept "$second/build" "after the move"

# refused FOLDER WHAT: tools/build was refused FOLDER, given as WHAT and
# configured for $second, with one line, and left it as it was.
refused() {
  local said="tools/build: $1 was configured for the source folder $second as $second/build; remove it, or name another BUILD_DIR"
  [ "$status" -eq 1 ] || fault "tools/build with $2 ended with $status"
  [ "$(cat "$work/output")" = "$said" ] || fault "tools/build with $2 did not say \"$said\" alone: $(cat "$work/output")"
  [ -f "$1/mine" ] && [ -f "$1/CMakeCache.txt" ] && [ -f "$1/logs/earlier.log" ] ||
    fault "tools/build changed $1, given as $2"
}
cp -R "$second" "$copy"
build "$copy" BUILD_DIR="$second/build"
refused "$second/build" "another checkout's BUILD_DIR"

mv "$second" "$third"
build "$third" BUILD_DIR="$third/build"
refused "$third/build" "BUILD_DIR naming the checkout's own build/"

mv "$third/build" "$work/linked build"
ln -s "$work/linked build" "$third/build"
build "$third"
refused "$third/build" "a build/ that links to a folder configured elsewhere"
ln -sfn "$work/not made yet/build" "$third/build"
build "$third"
[ "$status" -eq 0 ] || fault "tools/build with build/ a link to a folder not made yet ended with $status: $(cat "$work/output")"
grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$third" "$work/not made yet/build/CMakeCache.txt" ||
  fault "tools/build did not configure the folder that build/ links to"

# A build/ that links to a file, or to a folder that cannot be made (its
# parent is a file): refused in one line, the file left as it was.
echo "a file of the user's" >"$work/a file"
for target in "$work/a file" "$work/a file/build"; do
  ln -sfn "$target" "$third/build"
  build "$third"
  [ "$status" -eq 1 ] && [ "$(wc -l <"$work/output")" -eq 1 ] &&
    grep -qF "tools/build: $third/build links to $target, which " "$work/output" ||
    fault "tools/build with build/ a link to $target ended with $status: $(cat "$work/output")"
  [ "$(cat "$work/a file")" = "a file of the user's" ] || fault "tools/build changed the file build/ leads to"
done
[ "$faults" -eq 0 ]
