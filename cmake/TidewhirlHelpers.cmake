# tw_add_library(name [WIDGETS] SOURCES ... LIBS ...)
# A static library of one subsystem folder; its headers are reached as
# "folder/Header.h" from the source root.
function(tw_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# tw_add_gtest(name SOURCES ... LIBS ... [SCREENS WxH...])
# One test program per source folder; every GoogleTest case becomes a CTest
# test. Windows are tested headless, and each test runs in a folder of its own
# build tree so that files written into the current folder never collide.
# Each test is labelled with its program's name, so `ctest -L` picks programs,
# and leaves the program folder as the build made it (tests/CMakeLists.txt).
function(tw_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;SCREENS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock tw_test_fixtures)
  target_compile_definitions(${name} PRIVATE
    TW_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TW_PROGRAM_DIR="${TW_PROGRAM_DIR}")
  set(work_dir ${CMAKE_BINARY_DIR}/tests/work/${name})
  file(MAKE_DIRECTORY ${work_dir})
  if(NOT ARG_SCREENS)
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${work_dir}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${name} FIXTURES_REQUIRED program_folder)
  endif()
  # SCREENS WxH...: every case runs once per offscreen screen of that size,
  # its name followed by the size when there are several.
  list(LENGTH ARG_SCREENS screen_count)
  foreach(screen ${ARG_SCREENS})
    set(suffix "")
    if(screen_count GREATER 1)
      set(suffix .${screen})
    endif()
    string(REPLACE "x" ";" extent ${screen})
    list(GET extent 0 width)
    list(GET extent 1 height)
    set(config ${CMAKE_BINARY_DIR}/tests/screens/${screen}.json)
    file(WRITE ${config} "{ \"screens\": [ { \"name\": \"screen-${screen}\", \"x\": 0, \"y\": 0, "
      "\"width\": ${width}, \"height\": ${height}, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }\n")
    # The toolkit reads the platform's arguments as Latin-1, which would turn
    # letters beyond ASCII in the build folder's path into others: the file
    # is named from the test's own folder, by a path of ASCII alone.
    file(RELATIVE_PATH config ${work_dir} ${config})
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${work_dir}
      DISCOVERY_MODE PRE_TEST
      TEST_SUFFIX "${suffix}"
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${config}" LABELS ${name}
        FIXTURES_REQUIRED program_folder)
  endforeach()
endfunction()

# tw_add_icons(target program): builds the icons that
# resources/<program>/icons/<program>_icons.qrc lists into the target, where
# ResourceIcon(program, id) finds them, and makes tw_icons build them.
# The list names each icon beside itself, so no path of the source or build
# folder reaches the XML the resource compiler reads: an '&' or a '<' in a
# folder's name would be markup there. No code names the compiled list, and a
# static library's member that nothing names is left out of the programs:
# the list joins every program that links the target as an object file of
# its own.
function(tw_add_icons target program)
  qt_add_resources(sources ${CMAKE_SOURCE_DIR}/resources/${program}/icons/${program}_icons.qrc)
  set(icons ${target}_icons)
  add_library(${icons} OBJECT ${sources})
  set_target_properties(${icons} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${icons} PRIVATE Qt6::Core)
  target_link_libraries(${icons} INTERFACE $<TARGET_OBJECTS:${icons}>)
  target_link_libraries(${target} INTERFACE ${icons})
  if(NOT TARGET tw_icons)
    add_custom_target(tw_icons)
  endif()
  add_dependencies(tw_icons ${icons})
endfunction()
