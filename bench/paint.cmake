add_executable(paint_bench ${CMAKE_CURRENT_SOURCE_DIR}/PaintBench.cpp)
target_link_libraries(paint_bench PRIVATE paintcore benchmark::benchmark_main)
# The resource images the build draws into its run folder.
target_compile_definitions(paint_bench PRIVATE PIXELMOOR_ARTWORK_DIR="${PIXELMOOR_RUN_DIR}/bin")
add_dependencies(paint_bench artwork_files)
