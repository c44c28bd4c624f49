# Sourced by the tools' scripts that configure the suite with CMake.
#
# prepare_build_folder VARIABLE DEFAULT sets `build_dir` to the folder the
# environment variable VARIABLE names, else to DEFAULT under the checkout
# ($top), and readies it for configuring: `generator` is the CMake generator
# to configure it with and `launcher` the compiler cache's options.
#
# A build folder holds the paths of the checkout and of itself that CMake
# configured it for, and its generator; CMake refuses it in a checkout moved
# or copied elsewhere, or for another generator. DEFAULT is the script's own
# folder: it is started afresh then, its logs kept, and a line says so. A
# folder VARIABLE names, or a DEFAULT that is a link, is the user's: it is
# only named. Configured for another checkout, the script stops with a line
# saying so; configured with another generator, it keeps that generator.
prepare_build_folder() {
  local variable=$1 default="$top/$2"
  build_dir=${!variable:-$default}
  local own=0
  if [ -z "${!variable:-}" ] && [ ! -L "$default" ]; then
    own=1
  fi
  generator=$("$top/tools/generator" "$top" "$build_dir")
  if [ -f "$build_dir/CMakeCache.txt" ]; then
    take_configured_folder "$variable" "$own"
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

# take_configured_folder VARIABLE OWN: the build folder already configured,
# for another checkout or with another generator, as above.
take_configured_folder() {
  local cache="$build_dir/CMakeCache.txt" script home cache_dir configured_generator moved=0
  script="tools/$(basename "$0")"
  home=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
  cache_dir=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")
  configured_generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache")
  if [ -n "$home" ] && { [ ! "$home" -ef "$top" ] || [ ! "$cache_dir" -ef "$build_dir" ]; }; then
    moved=1
  elif [ -z "$configured_generator" ] || [ "$configured_generator" = "$generator" ]; then
    return 0
  fi
  if [ "$2" -eq 1 ] && grep -qx 'CMAKE_PROJECT_NAME:STATIC=Tidewhirl' "$cache"; then
    local reason="the generator $configured_generator"
    [ "$moved" -eq 0 ] || reason="the checkout in $home"
    echo "$script: $build_dir was configured for $reason; it is configured afresh"
    find "$build_dir" -mindepth 1 -maxdepth 1 ! -name logs -exec rm -rf {} +
  elif [ "$moved" -eq 0 ]; then
    echo "$script: $build_dir keeps the generator it was configured with, $configured_generator"
    generator=$configured_generator
  else
    echo "$script: $build_dir was configured for the source folder $home as $cache_dir; remove it, or name" \
      "another $1" >&2
    exit 1
  fi
}
