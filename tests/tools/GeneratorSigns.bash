#!/usr/bin/env bash
# bash GeneratorSigns.bash <source root>
# For each printable sign the suite may have in its folders' paths, alone
# and beside '&': a project of one file and its header, in a folder named by
# the sign, is configured with the generator tools/generator chooses, built,
# built again and built after its header is touched. Every build succeeds;
# the second makes nothing, except where the generator is said to redo the
# build there; the touch makes the object anew. It leaves nothing behind.
set -u
source=$1
. "$source/tests/tools/BuildToolTest.bash" generator-signs

# The signs the suite's configuration refuses in a folder's path, besides
# the folder separator, and the folders where a second build is said to
# redo the build.
not_taken='/"#;<>?[\]|'
redone=('&:')

# trial FOLDER: the project built in FOLDER; a line for each fault.
trial() {
  local folder=$1 chosen object before
  mkdir -p "$folder/src"
  printf 'cmake_minimum_required(VERSION 3.21)\nproject(trial LANGUAGES C)\nadd_executable(trial main.c)\n' \
    >"$folder/src/CMakeLists.txt"
  printf '#include "value.h"\nint main(void) { return VALUE; }\n' >"$folder/src/main.c"
  printf '#define VALUE 0\n' >"$folder/src/value.h"
  if ! chosen=$("$source/tools/generator" "$folder/src" "$folder/build" 2>/dev/null); then
    echo "tools/generator chose no generator for $folder"
    return
  fi
  if ! cmake -S "$folder/src" -B "$folder/build" -G "$chosen" >"$folder/output" 2>&1 ||
    ! cmake --build "$folder/build" >>"$folder/output" 2>&1; then
    echo "$chosen did not build in $folder: $(tail -n 3 "$folder/output")"
    return
  fi
  object=$(find "$folder/build" -name 'main.c.o')
  before=$(find "$object" -printf %T@)
  cmake --build "$folder/build" >>"$folder/output" 2>&1 || echo "$chosen did not build again in $folder"
  if [ "$(find "$object" -printf %T@)" != "$before" ] && ! is_redone "${folder##*/a}"; then
    echo "$chosen built anew in $folder with nothing changed"
  fi
  touch "$folder/src/value.h"
  cmake --build "$folder/build" >>"$folder/output" 2>&1 || echo "$chosen did not build in $folder after a touch"
  [ "$object" -nt "$folder/src/value.h" ] || echo "$chosen did not build anew in $folder after a touch"
}

# is_redone NAME: the folder named a<signs>b is one where a second build
# is said to redo the build.
is_redone() {
  local signs
  for signs in "${redone[@]}"; do
    [ "$1" != "${signs}b" ] || return 0
  done
  return 1
}

cases=()
for code in $(seq 32 126); do
  sign=$(printf "\\$(printf %o "$code")")
  [[ $not_taken == *"$sign"* ]] && continue
  cases+=("$work/$code/a${sign}b" "$work/$code-and/a&${sign}b")
done
# Two trials a processor at once: most of a trial's time is spent starting
# programs.
jobs_at_once=$(($(nproc) * 2))
for folder in "${cases[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_at_once" ]; do
    wait -n
  done
  trial "$folder" >"${folder%/*}.faults" &
done
wait
for folder in "${cases[@]}"; do
  while IFS= read -r line; do
    fault "$line"
  done <"${folder%/*}.faults"
done
[ "$faults" -eq 0 ]
