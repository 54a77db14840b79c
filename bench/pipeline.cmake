# The whole road from a video to an animated GIF, stage by stage; run by pipeline.sh against ffmpeg.
add_executable(tarnivo_pipeline_driver ${CMAKE_CURRENT_LIST_DIR}/pipeline_driver.cpp)
target_link_libraries(tarnivo_pipeline_driver PRIVATE tarnivo_video tarnivo_imaging tarnivo_gif tarnivo_os)
target_compile_definitions(tarnivo_pipeline_driver PRIVATE TARNIVO_LIBAV_DIR="${TARNIVO_PROGRAM_DIR}/LibAV")
