# LZW image data, ours against giflib, encode and decode of the same frames in one run.
add_executable(bench_gif_codec ${CMAKE_CURRENT_LIST_DIR}/bench_gif_codec.cpp)
target_link_libraries(bench_gif_codec PRIVATE tarnivo_gif gif benchmark::benchmark)
