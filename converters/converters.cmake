# The two console converters over the shared image data library. Their logic
# lives in libraries so the tests and benchmarks can call it in-process.
# bmp2pik needs nothing beyond the C++ run time; pik2bmp's BMP writer uses SDL.
find_package(Threads REQUIRED)

include(${CMAKE_CURRENT_LIST_DIR}/mapping.cmake)
target_link_libraries(picturemapping PUBLIC Threads::Threads)

# SDL2_image opened at run time: its headers only, no link, so that BMP and
# raster work load no picture library.
add_library(imagelibrary STATIC common/ImageLibrary.cpp)
target_include_directories(imagelibrary PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/common)
target_include_directories(imagelibrary PRIVATE $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(imagelibrary PUBLIC ${CMAKE_DL_LIBS})

add_library(bmp2pikcore STATIC
  common/ArgumentMode.cpp
  common/ConsoleDialogue.cpp
  bmp2pik/BmpLoading.cpp
  bmp2pik/BmpToRaster.cpp
  bmp2pik/PictureInput.cpp
  bmp2pik/PictureToRaster.cpp)
target_compile_definitions(bmp2pikcore PRIVATE PIXELMOOR_VERSION="${PROJECT_VERSION}")
target_include_directories(bmp2pikcore PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR}/common
  ${CMAKE_CURRENT_SOURCE_DIR}/bmp2pik)
target_link_libraries(bmp2pikcore PUBLIC picturemapping imagelibrary)

add_library(converterscore STATIC
  pik2bmp/BmpSaving.cpp
  pik2bmp/RasterToBmp.cpp
  pik2bmp/RasterToPicture.cpp
  pik2bmp/RecordChunks.cpp)
target_include_directories(converterscore PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/pik2bmp)
target_link_libraries(converterscore PUBLIC bmp2pikcore SDL2::SDL2)

add_executable(bmp2pik bmp2pik/main.cpp)
target_link_libraries(bmp2pik PRIVATE bmp2pikcore)

add_executable(pik2bmp pik2bmp/main.cpp)
target_link_libraries(pik2bmp PRIVATE converterscore)
