# The two console converters over the shared image data library. Their logic
# lives in libraries so the tests and benchmarks can call it in-process; pik2bmp
# needs nothing beyond the C++ run time, so it links no SDL.
find_package(Threads REQUIRED)
add_library(convertercommon STATIC common/ConsoleDialogue.cpp)
target_include_directories(convertercommon PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/common)
target_link_libraries(convertercommon PUBLIC imagedata Threads::Threads)

add_library(pik2bmpcore STATIC
  pik2bmp/BmpSaving.cpp
  pik2bmp/RasterToBmp.cpp
  pik2bmp/RecordChunks.cpp)
target_include_directories(pik2bmpcore PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/pik2bmp)
target_link_libraries(pik2bmpcore PUBLIC convertercommon)

# Both converters, for the tests and benchmarks.
add_library(converterscore STATIC
  bmp2pik/BmpLoading.cpp
  bmp2pik/BmpToRaster.cpp)
target_include_directories(converterscore PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/bmp2pik)
target_link_libraries(converterscore PUBLIC pik2bmpcore SDL2::SDL2)

add_executable(bmp2pik bmp2pik/main.cpp)
target_link_libraries(bmp2pik PRIVATE converterscore)

add_executable(pik2bmp pik2bmp/main.cpp)
target_link_libraries(pik2bmp PRIVATE pik2bmpcore)
