add_executable(converters_bench ${CMAKE_CURRENT_SOURCE_DIR}/ConvertBench.cpp)
target_link_libraries(converters_bench PRIVATE converterscore benchmark::benchmark_main)
# The input picture of scripts/bench.
add_executable(make_bench_picture ${CMAKE_CURRENT_SOURCE_DIR}/MakeBenchPicture.cpp)
target_link_libraries(make_bench_picture PRIVATE imagedata)
# A photo-like picture for the colour modes' benchmark and the README's example.
add_executable(make_photo ${CMAKE_CURRENT_SOURCE_DIR}/MakePhoto.cpp)
# The nearest-colour lookup checked against brute force for all 2^24 colours.
add_executable(check_nearest_colours ${CMAKE_CURRENT_SOURCE_DIR}/NearestCheck.cpp)
target_link_libraries(check_nearest_colours PRIVATE converterscore)
# bmp2pik's colour modes on a 4096 x 4096 photo-like picture.
add_executable(colour_modes_bench ${CMAKE_CURRENT_SOURCE_DIR}/ColourModesBench.cpp)
target_link_libraries(colour_modes_bench PRIVATE converterscore benchmark::benchmark_main)
target_compile_definitions(colour_modes_bench PRIVATE MAKE_PHOTO_PATH="$<TARGET_FILE:make_photo>")
add_dependencies(colour_modes_bench make_photo)
