# The two console converters over the shared image data library. Their logic
# lives in libraries so the tests and benchmarks can call it in-process. Neither
# converter needs anything beyond the C++ run time for BMP and raster files.
find_package(Threads REQUIRED)

include(${CMAKE_CURRENT_LIST_DIR}/mapping.cmake)
target_link_libraries(picturemapping PUBLIC Threads::Threads)

# SDL2_image opened at run time: its headers only, no link, so that BMP and
# raster work load no picture library.
add_library(imagelibrary STATIC common/ImageLibrary.cpp)
target_include_directories(imagelibrary PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/common)
target_include_directories(imagelibrary PRIVATE $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(imagelibrary PUBLIC ${CMAKE_DL_LIBS})

# The dialogue and the argument mode both converters share.
add_library(convertercommon STATIC
  common/ArgumentMode.cpp
  common/ConsoleDialogue.cpp)
target_compile_definitions(convertercommon PRIVATE PIXELMOOR_VERSION="${PROJECT_VERSION}")
target_include_directories(convertercommon PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/common)
target_link_libraries(convertercommon PUBLIC imagedata imagelibrary Threads::Threads)

add_library(bmp2pikcore STATIC
  bmp2pik/BmpLoading.cpp
  bmp2pik/BmpToRaster.cpp
  bmp2pik/PictureInput.cpp
  bmp2pik/PictureToRaster.cpp)
target_include_directories(bmp2pikcore PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/bmp2pik)
target_link_libraries(bmp2pikcore PUBLIC convertercommon picturemapping)

add_library(pik2bmpcore STATIC
  pik2bmp/BmpSaving.cpp
  pik2bmp/RasterToBmp.cpp
  pik2bmp/RasterToPicture.cpp
  pik2bmp/RecordChunks.cpp)
target_include_directories(pik2bmpcore PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/pik2bmp)
target_link_libraries(pik2bmpcore PUBLIC convertercommon)

# Both converters, for the tests and benchmarks.
add_library(converterscore INTERFACE)
target_link_libraries(converterscore INTERFACE bmp2pikcore pik2bmpcore)

add_executable(bmp2pik bmp2pik/main.cpp)
target_link_libraries(bmp2pik PRIVATE bmp2pikcore)

add_executable(pik2bmp pik2bmp/main.cpp)
target_link_libraries(pik2bmp PRIVATE pik2bmpcore)
