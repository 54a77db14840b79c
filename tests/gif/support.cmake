tarnivo_add_test(test_gif_support LABELS unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_support.cpp LIBS tarnivo_gif)
