#!/usr/bin/env bash
# bash StaysBuilt.bash <source root>
# tools/build builds tw_common from a copy of the checkout in a folder whose
# path holds '&', a quote, '$', blanks and letters beyond ASCII. Run again,
# it makes no object, library or generated source anew; after one header is
# touched, it remakes exactly the objects whose compiler dependency files
# name that header. It leaves nothing behind.
set -u
source=$1
. "$source/tests/tools/BuildToolTest.bash" stays-built

checkout="$work/R&D (2026)/Zoë's jobs & co \$USER/tidewhirl"
copy_checkout "$source" "$checkout"
build_folder="$checkout/build"
header="$checkout/common/FilePath.h"

# build WHEN: builds tw_common with the checkout's tools/build, or ends the
# test.
build() {
  if ! "$checkout/tools/build" --target tw_common >"$work/output" 2>&1; then
    echo "tools/build $1 failed: $(cat "$work/output")" >&2
    exit 1
  fi
}
# Whether the compiler's dependency file FILE names the header: it escapes
# a blank as '\ ' and a '$' as '$$'.
names_header() {
  sed 's/\\ /\x1/g' "$1" | tr ' ' '\n' | sed 's/\x1/ /g; s/\$\$/$/g' | grep -qxF "$header"
}

build "the first time"
made "$build_folder" first
if ! cut -f 1 "$work/first" | grep -q '\.o$'; then
  fault "tools/build made no object: $(cat "$work/output")"
fi
build "again"
made "$build_folder" again
remade=$(anew first again)
[ -z "$remade" ] || fault "tools/build run again made these anew:"$'\n'"$remade"

including=$(cd "$build_folder" && find . -name '*.o.d' -printf '%P\n' | while IFS= read -r file; do
  if names_header "$build_folder/$file"; then
    echo "${file%.d}"
  fi
done | LC_ALL=C sort)
[ -n "$including" ] || fault "no compiler dependency file names $header"
touch "$header"
build "after touching ${header##*/}"
made "$build_folder" touched
objects=$(anew again touched | grep '\.o$')
[ "$objects" = "$including" ] || fault "after touching ${header##*/}, tools/build made these objects anew:" \
  $'\n'"$objects"$'\n'"where only these include it:"$'\n'"$including"
[ "$faults" -eq 0 ]
