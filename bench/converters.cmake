add_executable(converters_bench ${CMAKE_CURRENT_SOURCE_DIR}/ConvertBench.cpp)
target_link_libraries(converters_bench PRIVATE converterscore benchmark::benchmark_main)
# The input picture of scripts/bench.
add_executable(make_bench_picture ${CMAKE_CURRENT_SOURCE_DIR}/MakeBenchPicture.cpp)
target_link_libraries(make_bench_picture PRIVATE imagedata)
