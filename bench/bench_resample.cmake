# Resampling of the work image: our separable B-spline and Lanczos 3 against swscale's bicubic and
# Lanczos on the same 24-bit frames.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_RESAMPLE_SWS REQUIRED IMPORTED_TARGET libswscale libavutil)
add_executable(bench_resample ${CMAKE_CURRENT_LIST_DIR}/bench_resample.cpp)
target_link_libraries(bench_resample PRIVATE tarnivo_imaging benchmark::benchmark PkgConfig::BENCH_RESAMPLE_SWS)
