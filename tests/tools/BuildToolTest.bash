# Sourced by the tests of the build tools: . BuildToolTest.bash NAME
# `work` is a new folder of the temporary folder, removed when the test
# ends; the builds write nothing outside it: no compiler cache, and the logs
# and build folder are the checkout's own, not those of the script that runs
# the tests. fault TEXT tells a fault and counts it in `faults`.
work=$(mktemp -d "${TMPDIR:-/tmp}/tidewhirl-$1-XXXXXX")
trap 'rm -rf "$work"' EXIT
export CCACHE_DISABLE=1
unset TW_LOG_DIR BUILD_DIR
faults=0
fault() {
  echo "$*" >&2
  faults=$((faults + 1))
}

# copy_checkout SOURCE FOLDER copies the checkout's files into FOLDER (made
# with its parents), without its repository and build folders.
copy_checkout() {
  local entry
  mkdir -p "$2"
  for entry in "$1"/* "$1"/.[!.]*; do
    if [ -e "$entry" ] && [ "${entry##*/}" != .git ] && [ ! -f "$entry/CMakeCache.txt" ]; then
      cp -R "$entry" "$2/"
    fi
  done
}

# made FOLDER FILE: every object, library and generated source of the build
# in FOLDER with the time it was last made, into $work/FILE.
made() {
  (cd "$1" && find . -type f \( -name '*.o' -o -name '*.a' -o -name 'qrc_*.cpp' -o \
    -path '*_autogen/*' \( -name '*.cpp' -o -name '*.h' \) \) -printf '%P\t%T@\n') | LC_ALL=C sort >"$work/$2"
}
# anew BEFORE AFTER: the files of AFTER made since BEFORE, one per line.
anew() {
  LC_ALL=C comm -13 "$work/$1" "$work/$2" | cut -f 1
}
