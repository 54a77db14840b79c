# Colour reduction: DIB row access, lookups, octree quantiser, dither engines, bitmap reduction.
add_library(dib_testutil STATIC ${CMAKE_CURRENT_LIST_DIR}/dib_testutil.cpp)
target_link_libraries(dib_testutil PUBLIC tarnivo_gdi GTest::gtest PRIVATE gif)
target_compile_definitions(dib_testutil PRIVATE TARNIVO_TEST_TMP="${CMAKE_BINARY_DIR}/test-tmp")

tarnivo_add_test(test_gif_reduce LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_dib.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_gif_lookups.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_gif_quantizer.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_gif_dither.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_gif_reduce.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_gif_reduce_paths.cpp
  LIBS tarnivo_gif dib_testutil)
tarnivo_add_test(test_gif_reduce_interop LABELS interop
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_reduce_interop.cpp
  LIBS tarnivo_gif dib_testutil)

# Frames from graphics and back: import, rendering, drawing, the screen bitmap.
tarnivo_add_test(test_gif_import LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_import.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_gif_render.cpp
  LIBS tarnivo_gif dib_testutil)
tarnivo_add_test(test_gif_import_interop LABELS interop
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_import_interop.cpp
  LIBS tarnivo_gif dib_testutil)
