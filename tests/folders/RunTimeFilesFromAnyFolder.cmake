# cmake -DSOURCE=<source root> -DPROGRAM_DIR=<the build's program folder> -DMAKE_WORDFILE=<word-file maker>
#       -DSQLITE3=<sqlite3> -P RunTimeFilesFromAnyFolder.cmake
# Users keep their work in folders whose names hold blanks, quotes, shell
# signs and letters beyond ASCII. This copies the sources of the run-time
# files (cmake/ and resources/) with the project of run-time-files/ into
# such a folder under the temporary folder, builds them there with each
# generator and checks that they are the build's own: the pipe-materials
# database row for row, the word files and the support text byte for byte.
# It leaves nothing behind.
cmake_minimum_required(VERSION 3.21)

include("${CMAKE_CURRENT_LIST_DIR}/ScratchFolder.cmake")
# `$HOME` is no CMake variable: the name holds it as typed, and a command
# that hands the path to a shell unquoted reads another folder.
set(source "${scratch}/My Projects/l'été (2026) & $HOME/tidewhirl")

set(faults)
function(fault text)
  set(faults ${faults} "${text}" PARENT_SCOPE)
endfunction()

# Runs a command; a failure is a fault that shows its output, and `ran` is
# false.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(ran TRUE PARENT_SCOPE)
  if(NOT result EQUAL 0)
    fault("${what} failed (${result}):\n${output}")
    set(ran FALSE PARENT_SCOPE)
  endif()
  set(faults ${faults} PARENT_SCOPE)
endfunction()

function(database_dump database result)
  execute_process(COMMAND "${SQLITE3}" -readonly "${database}" .dump
    RESULT_VARIABLE status OUTPUT_VARIABLE dump ERROR_VARIABLE dump)
  set(${result} "${status}: ${dump}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${source}")
file(COPY "${SOURCE}/cmake" "${SOURCE}/resources" "${CMAKE_CURRENT_LIST_DIR}/run-time-files/CMakeLists.txt" DESTINATION "${source}")
database_dump("${PROGRAM_DIR}/PipeMaterials.db" expected_dump)
foreach(generator Ninja "Unix Makefiles")
  set(build "${source}/build ${generator}")
  run("Configuring with ${generator}" "${CMAKE_COMMAND}" -S "${source}" -B "${build}" -G "${generator}"
    "-DMAKE_WORDFILE=${MAKE_WORDFILE}")
  run("Building with ${generator}" "${CMAKE_COMMAND}" --build "${build}")
  if(NOT ran)
    continue()
  endif()
  foreach(name twhlword.eng gnrlword.eng techsprt.txt)
    run("Comparing ${name} made with ${generator}" "${CMAKE_COMMAND}" -E compare_files
      "${build}/bin/${name}" "${PROGRAM_DIR}/${name}")
  endforeach()
  database_dump("${build}/bin/PipeMaterials.db" dump)
  if(NOT dump STREQUAL expected_dump OR NOT dump MATCHES "INSERT INTO")
    fault("The pipe-materials database made with ${generator} is not the build's:\n${dump}")
  endif()
endforeach()

file(REMOVE_RECURSE "${scratch}")
if(faults)
  list(JOIN faults "\n" shown)
  message(FATAL_ERROR "Run-time files made in \"${source}\":\n${shown}")
endif()
