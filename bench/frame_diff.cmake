# Mean difference per channel between two runs of raw 24-bit frames, for bench/convert.sh.
add_executable(tarnivo_frame_diff ${CMAKE_CURRENT_LIST_DIR}/frame_diff.cpp)
