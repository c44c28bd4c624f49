# Sourced by the tools' scripts that configure the suite with CMake.
#
# prepare_build_folder VARIABLE DEFAULT sets `build_dir` to the folder the
# environment variable VARIABLE names, else to DEFAULT under the checkout
# ($top), and readies it for configuring: `source_dir` and `build_dir` are
# the spellings to configure and build with, `generator` the CMake generator,
# `fresh` CMake's option to configure afresh (or nothing) and `launcher` the
# compiler cache's options.
#
# A build folder holds the paths of the checkout and of itself that CMake
# configured it for, and its generator. A folder configured for this
# checkout, by whatever spelling, is kept as it is, with the spellings it was
# configured with, so long as its generator keeps it built there. Otherwise
# DEFAULT, the script's own folder, is configured afresh: CMake removes its
# cache and its own files, and whatever else the folder holds (logs, a
# fuzzer's findings, a file of the user's) stays. A folder VARIABLE names,
# or a DEFAULT that is a link, is the user's: configured for another
# checkout, the script stops with a line saying so; else it keeps its
# generator, with a line where that does not keep it built.
prepare_build_folder() {
  local variable=$1 default="$top/$2" own=0
  build_dir=${!variable:-$default}
  source_dir=$top
  script="tools/$(basename "$0")"
  fresh=()
  if [ -z "${!variable:-}" ] && [ ! -L "$default" ]; then
    own=1
  fi
  follow_build_link
  . "$top/tools/generator.bash"
  if [ -f "$build_dir/CMakeCache.txt" ]; then
    take_configured_folder "$variable" "$own"
  else
    choose_generator "$source_dir" "$build_dir"
  fi
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  # Make builds one file at a time unless told otherwise; Ninja uses every
  # processor.
  if [ "$generator" = "Unix Makefiles" ]; then
    export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
  fi
}

# A build folder that is a link to a folder not there yet: the folder is
# made, or the script stops with a line saying why it cannot be.
follow_build_link() {
  local target reason
  [ -L "$build_dir" ] || return 0
  target=$(realpath -m -- "$build_dir")
  if [ -e "$target" ] && [ ! -d "$target" ]; then
    echo "$script: $build_dir links to $target, which is no folder; link it to a folder, or name another build folder" >&2
    exit 1
  fi
  if ! reason=$(mkdir -p -- "$target" 2>&1); then
    echo "$script: $build_dir links to $target, which cannot be made (${reason##*: })" >&2
    exit 1
  fi
}

# choose_generator FOLDER...: the generator for a folder configured anew, as
# tools/generator chooses it, its line shown.
choose_generator() {
  generator_choose "$@"
  [ -z "$generator_line" ] || echo "$script: $generator_line"
}

# take_configured_folder VARIABLE OWN: the build folder already configured,
# as above.
take_configured_folder() {
  local cache="$build_dir/CMakeCache.txt" home cache_dir configured
  home=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
  cache_dir=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")
  configured=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache")
  if [ -n "$home" ] && { [ ! "$home" -ef "$top" ] || [ ! "$cache_dir" -ef "$build_dir" ]; }; then
    if [ "$2" -eq 0 ] || ! ours "$cache"; then
      echo "$script: $build_dir was configured for the source folder $home as $cache_dir; remove it, or name" \
        "another $1" >&2
      exit 1
    fi
    echo "$script: $build_dir was configured for the checkout in $home; it is configured afresh"
    choose_generator "$source_dir" "$build_dir"
    fresh=(--fresh)
    return 0
  fi
  # The spellings it was configured with: configured from another spelling
  # of the same folders, CMake would write that spelling into the build's
  # rules, and the build would be made anew for it.
  [ -z "$home" ] || source_dir=$home build_dir=$cache_dir
  generator=${configured:-Ninja}
  generator_fit "$generator" "$source_dir" "$build_dir"
  [ "$fit" != stays ] || return 0
  keep_or_refresh "$2" "$cache"
}

# keep_or_refresh OWN CACHE: the folder's generator, `generator`, does not
# keep it built (`fit`, `fit_sign`). Where another does better, the
# script's own folder is configured afresh with it, and any other folder
# keeps its generator and is told how to change it.
keep_or_refresh() {
  local configured=$generator configured_fit=$fit does="remakes everything there each time"
  [ "$fit" = redoes ] || does="cannot build there"
  does+=" (its paths hold $fit_sign)"
  generator_choose "$source_dir" "$build_dir"
  generator_fit "$generator" "$source_dir" "$build_dir"
  if [ "$(generator_rank "$fit")" -ge "$(generator_rank "$configured_fit")" ]; then
    echo "$script: $build_dir keeps $configured, which $does; no generator does better there"
  elif [ "$1" -eq 1 ] && ours "$2"; then
    echo "$script: $build_dir was configured with $configured, which $does; it is configured afresh with $generator"
    fresh=(--fresh)
    return 0
  else
    echo "$script: $build_dir keeps $configured, which $does; remove its CMakeCache.txt and CMakeFiles/ for it" \
      "to be configured with $generator"
  fi
  generator=$configured
}

# ours CACHE: the cache is one of this suite's.
ours() {
  grep -qx 'CMAKE_PROJECT_NAME:STATIC=Tidewhirl' "$1"
}
