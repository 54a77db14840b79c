# Frame crop and merge, frame clean-up and colour-table merge.
tarnivo_add_test(test_gif_cleanup LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_cleanup.cpp ${CMAKE_CURRENT_LIST_DIR}/cleanup_testutil.cpp
  LIBS tarnivo_gif gif)
tarnivo_add_test(test_gif_cleanup_interop LABELS interop
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_cleanup_interop.cpp ${CMAKE_CURRENT_LIST_DIR}/cleanup_testutil.cpp
  LIBS tarnivo_gif gif)
