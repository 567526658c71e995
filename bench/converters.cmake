add_executable(converters_bench ${CMAKE_CURRENT_SOURCE_DIR}/ConvertBench.cpp)
target_link_libraries(converters_bench PRIVATE converterscore benchmark::benchmark_main)
