# cmake -DSOURCE=<source root> -P FoldersCMakeCannotTake.cmake
# CMake cannot take a ';', '#', '"', '<', '>', '[', ']', '|', '?', '$(' or
# line break in the path of the source or build folder, and fails on one in
# its own steps, or its build does, with a message about something else. The suite's configuration refuses such a folder at
# once and names it. Each case configures a copy of the top CMakeLists.txt in
# a folder of the temporary folder; it leaves nothing behind.
cmake_minimum_required(VERSION 3.21)

include("${CMAKE_CURRENT_LIST_DIR}/ScratchFolder.cmake")

set(faults)
function(expect_refused source build)
  file(COPY "${SOURCE}/CMakeLists.txt" DESTINATION "${source}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${source}" -B "${build}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0 OR NOT output MATCHES "cannot be built in")
    set(faults ${faults} "source \"${source}\", build \"${build}\" (${result}):\n${output}" PARENT_SCOPE)
  endif()
endfunction()

# A list cannot hold a ';', so the signs come by their codes.
string(ASCII 59 semicolon)
string(ASCII 35 hash)
string(ASCII 34 quote)
string(ASCII 10 line_break)
set(less "<")
set(greater ">")
set(opening_bracket "[")
set(closing_bracket "]")
set(bar "|")
set(question_mark "?")
set(dollar_parenthesis "$(")
foreach(sign semicolon hash quote line_break less greater opening_bracket closing_bracket bar question_mark
    dollar_parenthesis)
  set(folder "${scratch}/${sign} a${${sign}}b")
  expect_refused("${folder}" "${folder}/build")
endforeach()
expect_refused("${scratch}/plain" "${scratch}/plain/build${hash}1")

file(REMOVE_RECURSE "${scratch}")
if(faults)
  list(JOIN faults "\n" shown)
  message(FATAL_ERROR "Not refused at once:\n${shown}")
endif()
