# Animation size after our clean-up and colour-table merge against gifsicle -O3; run by optimise.sh.
add_executable(tarnivo_optimise_driver ${CMAKE_CURRENT_LIST_DIR}/optimise_driver.cpp)
target_link_libraries(tarnivo_optimise_driver PRIVATE tarnivo_gif tarnivo_os)
