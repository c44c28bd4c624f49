# Sourced by tools/generator and tools/build-folder.bash: what each CMake
# generator Debian 12 ships (Ninja 1.11, GNU Make 4.3, with CMake 3.25) does
# with the suite in folders whose paths hold a given sign. Found by building
# a project with the suite's kinds of sources (compiled files with their
# headers, moc, a resource, a custom command) in a folder named by each
# printable sign, alone and beside '&', with each generator, twice,
# then touching a header; and by the suite's own build.
#
# Where a path holds what CMake cannot take at all, the suite's configuration
# stops and says so, whichever generator it is given.
#
# Ninja cuts a header's path at these signs when it reads a compiler's
# dependency file back, and reads '$' as one of its own variables in the
# dependency files CMake names for moc: it records a file that does not
# exist and remakes everything on every build.
generator_ninja_redoes='*[&'\''$^`*[:cntrl:]]*'
# Make cannot build where a path holds ':' (it reads a rule) or a tab.
generator_make_fails=$'*[:\t]*'

# generator_spellings FOLDER: the folder as given and as the system resolves
# it through links, one a line; a build may meet either.
generator_spellings() {
  printf '%s\n' "$1"
  realpath -m -- "$1"
}

# generator_fit GENERATOR FOLDER...: sets `fit` to what GENERATOR does in
# the folders, the worst of "stays" (a second build builds nothing),
# "redoes" (it remakes everything each time) and "fails", and `fit_sign` and
# `fit_path` to the sign and the path that decide it.
generator_fit() {
  local LC_ALL=C generator=$1 folder path
  shift
  fit=stays fit_sign= fit_path=
  for folder in "$@"; do
    while IFS= read -r path; do
      generator_fit_path "$generator" "$path"
    done < <(generator_spellings "$folder")
  done
}

generator_fit_path() {
  local generator=$1 path=$2
  # shellcheck disable=SC2053 # patterns, on purpose
  if [ "$generator" = Ninja ]; then
    [[ $path != $generator_ninja_redoes ]] || generator_unfit redoes "$path" '&'\''$^`*'
  elif [[ $path == $generator_make_fails ]]; then
    generator_unfit fails "$path" $':\t'
  fi
}

# generator_unfit FIT PATH SIGNS: PATH holds one of SIGNS (or a control
# character) and gets FIT, the one fit short of "stays" that a generator
# has; the first such path decides.
generator_unfit() {
  [ "$fit" = stays ] || return 0
  fit=$1 fit_path=$2
  fit_sign=$(generator_sign "$2" "$3")
}

# generator_rank FIT: 0 for "stays", 1 for "redoes", 2 for "fails", to
# weigh one generator against another.
generator_rank() {
  case $1 in
    stays) echo 0 ;;
    redoes) echo 1 ;;
    *) echo 2 ;;
  esac
}

# generator_sign PATH SIGNS: the first of SIGNS in PATH, quoted ('&', "'"),
# or "a control character".
generator_sign() {
  local LC_ALL=C i c
  for ((i = 0; i < ${#1}; i++)); do
    c=${1:i:1}
    if [[ $2 == *"$c"* ]]; then
      case $c in
        [[:cntrl:]]) echo "a control character" ;;
        \') echo "\"'\"" ;;
        *) echo "'$c'" ;;
      esac
      return
    fi
  done
  echo "a control character"
}

# generator_choose FOLDER...: sets `generator` to the generator that builds
# the suite in the folders and keeps it built there, Ninja where both do;
# where neither keeps it built, to Ninja, which builds wherever CMake
# configures. `generator_line` says why, when it is not Ninja keeping it
# built; empty otherwise.
generator_choose() {
  local ninja_sign ninja_path
  generator_fit Ninja "$@"
  ninja_sign=$fit_sign ninja_path=$fit_path
  generator=Ninja generator_line=
  [ "$fit" != stays ] || return 0
  generator_fit "Unix Makefiles" "$@"
  if [ "$fit" = stays ]; then
    generator="Unix Makefiles"
    generator_line="Ninja cannot read back the paths under \"$ninja_path\" (they hold $ninja_sign), so the build uses CMake's Makefile generator"
  else
    generator_line="Ninja cannot read back the paths under \"$ninja_path\" (they hold $ninja_sign) and Make cannot build under \"$fit_path\" (it holds $fit_sign), so the build uses Ninja, and a second build redoes it"
  fi
}
