add_executable(paint_bench ${CMAKE_CURRENT_SOURCE_DIR}/PaintBench.cpp)
target_link_libraries(paint_bench PRIVATE paintcore benchmark::benchmark_main)
