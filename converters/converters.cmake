# The two console converters over the shared image data library. Their logic
# lives in libraries so the tests and benchmarks can call it in-process.
# bmp2pik needs nothing beyond the C++ run time; pik2bmp's BMP writer uses SDL.
find_package(Threads REQUIRED)
add_library(bmp2pikcore STATIC
  common/ConsoleDialogue.cpp
  bmp2pik/BmpLoading.cpp
  bmp2pik/BmpToRaster.cpp)
target_include_directories(bmp2pikcore PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR}/common
  ${CMAKE_CURRENT_SOURCE_DIR}/bmp2pik)
target_link_libraries(bmp2pikcore PUBLIC imagedata Threads::Threads)

add_library(converterscore STATIC
  pik2bmp/BmpSaving.cpp
  pik2bmp/RasterToBmp.cpp
  pik2bmp/RecordChunks.cpp)
target_include_directories(converterscore PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/pik2bmp)
target_link_libraries(converterscore PUBLIC bmp2pikcore SDL2::SDL2)

add_executable(bmp2pik bmp2pik/main.cpp)
target_link_libraries(bmp2pik PRIVATE bmp2pikcore)

add_executable(pik2bmp pik2bmp/main.cpp)
target_link_libraries(pik2bmp PRIVATE converterscore)
