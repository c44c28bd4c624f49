# cmake -DSOURCE=<source root> -DCOMPILER=<C++ compiler> -P IconsFromAnyFolder.cmake
# Users keep their work in folders whose names hold '&', '$', quotes, blanks,
# parentheses and letters beyond ASCII. This configures the suite's own
# project from such a folder (a link to the source folder) into a build
# folder beside it and builds every program's icons there (tw_icons), the
# step whose lists are XML, with the generator the tools choose for those
# folders. Each icon of resources/ is in its program's list.
# It leaves nothing behind.
cmake_minimum_required(VERSION 3.21)

include("${CMAKE_CURRENT_LIST_DIR}/ScratchFolder.cmake")
# `$USER` is no CMake variable: the name holds it as typed.
set(folder "${scratch}/R&D (2026)/Zoë's jobs & co $USER")

set(faults)
file(GLOB icons RELATIVE "${SOURCE}/resources" "${SOURCE}/resources/*/icons/*.png")
foreach(icon IN LISTS icons)
  string(REGEX REPLACE "^([^/]+)/icons/(.+)$" "\\1;\\2" parts "${icon}")
  list(GET parts 0 program)
  list(GET parts 1 name)
  file(READ "${SOURCE}/resources/${program}/icons/${program}_icons.qrc" list)
  if(NOT list MATCHES "<file>${name}</file>")
    list(APPEND faults "resources/${icon} is not in resources/${program}/icons/${program}_icons.qrc")
  endif()
endforeach()
if(NOT icons)
  list(APPEND faults "No icons in ${SOURCE}/resources")
endif()

file(MAKE_DIRECTORY "${folder}")
file(CREATE_LINK "${SOURCE}" "${folder}/tidewhirl" SYMBOLIC)
execute_process(COMMAND "${SOURCE}/tools/generator" "${folder}/tidewhirl" "${folder}/build"
  OUTPUT_VARIABLE generator OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
foreach(step IN ITEMS configure build)
  if(step STREQUAL "configure")
    set(command -S "${folder}/tidewhirl" -B "${folder}/build" -G "${generator}" "-DCMAKE_CXX_COMPILER=${COMPILER}")
  else()
    set(command --build "${folder}/build" --target tw_icons)
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" ${command} RESULT_VARIABLE result OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    list(APPEND faults "The ${step} step failed (${result}):\n${output}")
    break()
  endif()
endforeach()

file(REMOVE_RECURSE "${scratch}")
if(faults)
  list(JOIN faults "\n" shown)
  message(FATAL_ERROR "Icons built in \"${folder}\":\n${shown}")
endif()
