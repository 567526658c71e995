# The two console converters over the shared image data library. Their logic
# lives in one library so the tests and benchmarks can call it in-process.
add_library(converterscore STATIC
  common/ConsoleDialogue.cpp
  common/PictureToRaster.cpp
  bmp2pik/BmpLoading.cpp
  bmp2pik/BmpToRaster.cpp
  pik2bmp/BmpSaving.cpp
  pik2bmp/RasterToBmp.cpp
  pik2bmp/RecordChunks.cpp)
target_include_directories(converterscore PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR}/common
  ${CMAKE_CURRENT_SOURCE_DIR}/bmp2pik
  ${CMAKE_CURRENT_SOURCE_DIR}/pik2bmp)
find_package(Threads REQUIRED)
target_link_libraries(converterscore PUBLIC imagedata SDL2::SDL2 Threads::Threads)

add_executable(bmp2pik bmp2pik/main.cpp)
target_link_libraries(bmp2pik PRIVATE converterscore)

add_executable(pik2bmp pik2bmp/main.cpp)
target_link_libraries(pik2bmp PRIVATE converterscore)
