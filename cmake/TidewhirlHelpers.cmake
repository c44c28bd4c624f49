# tw_add_library(name [WIDGETS] SOURCES ... LIBS ...)
# A static library of one subsystem folder; its headers are reached as
# "folder/Header.h" from the source root.
function(tw_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# tw_add_gtest(name SOURCES ... LIBS ...)
# One test program per source folder; every GoogleTest case becomes a CTest
# test. Windows are tested headless, and each test runs in a folder of its own
# build tree so that files written into the current folder never collide.
# Each test is labelled with its program's name, so `ctest -L` picks programs.
function(tw_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock tw_test_fixtures)
  target_compile_definitions(${name} PRIVATE
    TW_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TW_PROGRAM_DIR="${TW_PROGRAM_DIR}")
  set(work_dir ${CMAKE_BINARY_DIR}/tests/work/${name})
  file(MAKE_DIRECTORY ${work_dir})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${work_dir}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${name})
endfunction()
