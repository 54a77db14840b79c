# Shared helpers for the project's CMake files.

find_package(GTest REQUIRED)
include(GoogleTest)

# tarnivo_add_test(<name> LABELS <label>... SOURCES <file>... LIBS <target>...)
# One GoogleTest program; every test case in it carries the labels given (unit, interop, gui, fuzz).
function(tarnivo_add_test name)
  cmake_parse_arguments(T "" "" "LABELS;SOURCES;LIBS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE TARNIVO_TEST_TMP="${CMAKE_BINARY_DIR}/test-tmp"
                                             TARNIVO_PROGRAM_DIR="${TARNIVO_PROGRAM_DIR}"
                                             TARNIVO_BUILD_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/TarnivoFuzz.cmake)
