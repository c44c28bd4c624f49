# cmake -DSOURCE=<source root> -P SourceWording.cmake
# Comments and notes explain the suite in its own terms: what it does and
# why. A phrase that explains it by what some other program did, or by what
# the suite did at an earlier time, says neither, and fails the check with
# each line that holds it. Phrases are matched without regard to case.
cmake_minimum_required(VERSION 3.21)

# Written as patterns, one word apart from the next by " +", so that the
# list does not hold the phrases it looks for.
set(phrases
  "windows +program"
  "windows +c +library"
  "windows' +own +converter"
  "on +windows([^-]|$)"
  "from +windows([^-]|$)"
  "as +windows +does"
  "as +windows +did"
  "the +original +program"
  "the +original +suite"
  "has +always"
  "have +always"
  "as +before"
  "did +before")
list(JOIN phrases "|" alternatives)
# A phrase counts only from the start of a word ("was before" is no "as before");
# the code page's name "Windows-1252" is no program.
set(pattern "(^|[^a-z])(${alternatives})")

set(files)
foreach(folder app bench charts cmake common comms correlation document launcher layout platform tests tools
               translator)
  file(GLOB_RECURSE found ${SOURCE}/${folder}/*.h ${SOURCE}/${folder}/*.cpp ${SOURCE}/${folder}/*.cmake
       ${SOURCE}/${folder}/CMakeLists.txt)
  list(APPEND files ${found})
endforeach()
# The tools' scripts have no extension.
file(GLOB scripts LIST_DIRECTORIES false ${SOURCE}/tools/*)
list(APPEND files ${scripts} ${SOURCE}/CMakeLists.txt ${SOURCE}/README.md)
list(REMOVE_ITEM files ${CMAKE_CURRENT_LIST_FILE})

set(hits)
foreach(file IN LISTS files)
  file(READ ${file} text)
  string(TOLOWER "${text}" lowered)
  if(NOT lowered MATCHES "${pattern}")
    continue()
  endif()
  # One list item per line: a ';' in a line must not split it.
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(TOLOWER "${line}" lowered)
    if(lowered MATCHES "${pattern}")
      file(RELATIVE_PATH name ${SOURCE} ${file})
      string(STRIP "${line}" line)
      list(APPEND hits "${name}:${number}: ${line}")
    endif()
  endforeach()
endforeach()
if(hits)
  list(JOIN hits "\n  " shown)
  string(REPLACE "<semicolon>" ";" shown "${shown}")
  message(FATAL_ERROR "Say what the suite does and why, not what another program or an earlier version did:\n"
                      "  ${shown}")
endif()
