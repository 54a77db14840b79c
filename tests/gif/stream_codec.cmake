# Image-data encoders and decoder: golden bytes, edge cases, and giflib as the independent judge.
add_library(stream_testutil STATIC ${CMAKE_CURRENT_LIST_DIR}/stream_testutil.cpp)
target_link_libraries(stream_testutil PUBLIC tarnivo_gif gif)
target_compile_definitions(stream_testutil PRIVATE TARNIVO_TEST_TMP="${CMAKE_BINARY_DIR}/test-tmp")
tarnivo_add_test(test_gif_encoders LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_encoders.cpp LIBS tarnivo_gif stream_testutil)
tarnivo_add_test(test_gif_decoder LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_decoder.cpp ${CMAKE_CURRENT_LIST_DIR}/test_gif_decoder_frame.cpp
  LIBS tarnivo_gif stream_testutil)
tarnivo_add_test(test_gif_codec_interop LABELS interop
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_codec_interop.cpp LIBS tarnivo_gif stream_testutil)
tarnivo_add_test(test_gif_extensions LABELS unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_extensions.cpp LIBS tarnivo_gif)
tarnivo_add_test(test_gif_extensions_interop LABELS interop
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gif_extensions_interop.cpp LIBS tarnivo_gif stream_testutil)
