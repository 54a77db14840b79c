# The animation painter, the image's drawing and clipboard, the picture registry, and the platform's
# threads, events, clock and main-thread queue they run on.
add_library(painter_testutil STATIC ${CMAKE_CURRENT_LIST_DIR}/painter_testutil.cpp)
target_link_libraries(painter_testutil PUBLIC tarnivo_gif)
target_compile_definitions(painter_testutil PRIVATE TARNIVO_TEST_TMP="${CMAKE_BINARY_DIR}/test-tmp")
tarnivo_add_test(test_gif_painter LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_painter.cpp LIBS tarnivo_gif painter_testutil)
tarnivo_add_test(test_gif_painter_interop LABELS interop
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_painter_interop.cpp LIBS tarnivo_gif painter_testutil)
