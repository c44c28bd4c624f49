#!/usr/bin/env bash
# bash TwoSpellings.bash <source root>
# tools/build builds tw_common from a checkout in a plain folder, then from
# the same checkout reached through a link whose path holds '&', and so on
# in turn: only the first build makes anything. It leaves nothing behind.
set -u
source=$1
. "$source/tests/tools/BuildToolTest.bash" two-spellings

plain="$work/plain/tidewhirl"
copy_checkout "$source" "$plain"
ln -s plain "$work/R&D link"
spelled="$work/R&D link/tidewhirl"

# build CHECKOUT FILE: builds tw_common from CHECKOUT, what it made in
# $work/FILE, or ends the test.
build() {
  if ! "$1/tools/build" --target tw_common >"$work/output" 2>&1; then
    echo "tools/build from $1 failed: $(cat "$work/output")" >&2
    exit 1
  fi
  made "$plain/build" "$2"
}

build "$plain" first
cut -f 1 "$work/first" | grep -q '\.o$' || fault "tools/build made no object: $(cat "$work/output")"
previous=first
for turn in "$spelled" "$plain" "$spelled"; do
  build "$turn" again
  remade=$(anew "$previous" again)
  [ -z "$remade" ] || fault "tools/build from $turn made these anew, saying $(cat "$work/output"):"$'\n'"$remade"
  mv "$work/again" "$work/before"
  previous=before
done
[ "$faults" -eq 0 ]
