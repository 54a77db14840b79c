# The codec core: items and lists, colour tables, header and trailer, frames and the GIF image.
add_library(core_testutil STATIC ${CMAKE_CURRENT_LIST_DIR}/core_testutil.cpp)
target_link_libraries(core_testutil PUBLIC tarnivo_gif gif)
target_compile_definitions(core_testutil PRIVATE TARNIVO_TEST_TMP="${CMAKE_BINARY_DIR}/test-tmp")
tarnivo_add_test(test_gif_items LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_items.cpp LIBS core_testutil)
tarnivo_add_test(test_gif_colormap LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_colormap.cpp LIBS core_testutil)
tarnivo_add_test(test_gif_header LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_header.cpp LIBS core_testutil)
tarnivo_add_test(test_gif_core_interop LABELS interop
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_core_interop.cpp LIBS core_testutil)
tarnivo_add_test(test_gif_frame LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_frame.cpp LIBS core_testutil)
tarnivo_add_test(test_gif_image LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_image.cpp LIBS core_testutil)
tarnivo_add_test(test_gif_image_interop LABELS interop
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_image_interop.cpp LIBS core_testutil)
