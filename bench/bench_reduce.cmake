# Colour reduction of true-colour frames: our octree + Floyd-Steinberg against libimagequant.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_REDUCE_LIQ REQUIRED IMPORTED_TARGET imagequant)
add_executable(bench_reduce ${CMAKE_CURRENT_LIST_DIR}/bench_reduce.cpp)
target_link_libraries(bench_reduce PRIVATE tarnivo_gif benchmark::benchmark PkgConfig::BENCH_REDUCE_LIQ)
