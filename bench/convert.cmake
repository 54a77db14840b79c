# The converter's conversion as a program, for bench/convert.sh.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(tarnivo_convert_driver ${CMAKE_CURRENT_LIST_DIR}/convert_driver.cpp)
target_link_libraries(tarnivo_convert_driver PRIVATE tarnivo_converter)
target_compile_definitions(tarnivo_convert_driver PRIVATE TARNIVO_PROGRAM_DIR="${TARNIVO_PROGRAM_DIR}")
