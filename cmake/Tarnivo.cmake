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
  # One main for all (tests/support/test_main.cpp): the codec's start-up where the codec is linked,
  # and the palette-handle check of the sanitizer build.
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} tarnivo_gdi GTest::gtest GTest::gmock)
  if(TARNIVO_SANITIZE)
    target_compile_definitions(${name} PRIVATE TARNIVO_CHECK_PALETTE_HANDLES)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE TARNIVO_TEST_TMP="${CMAKE_BINARY_DIR}/test-tmp"
                                             TARNIVO_PROGRAM_DIR="${TARNIVO_PROGRAM_DIR}"
                                             TARNIVO_BUILD_DIR="${CMAKE_BINARY_DIR}")
  # Several labels stay one property value; unescaped, the second label would be read as the name
  # of the next property and the environment would be lost.
  string(REPLACE ";" "\\;" labels "${T_LABELS}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/TarnivoFuzz.cmake)
