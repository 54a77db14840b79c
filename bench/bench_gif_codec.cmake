# LZW image data, ours against giflib, encode and decode of the same frames in one run; the
# conversion's frames are made from clips that ffmpeg decodes into the build's bench-data folder.
add_executable(bench_gif_codec ${CMAKE_CURRENT_LIST_DIR}/bench_gif_codec.cpp)
target_link_libraries(bench_gif_codec PRIVATE tarnivo_imaging tarnivo_gif gif benchmark::benchmark)
target_compile_definitions(bench_gif_codec PRIVATE TARNIVO_BENCH_DATA="${CMAKE_BINARY_DIR}/bench-data/gif_codec")
