# Pixels to palette indices and raster records: bmp2pik's colour code, built
# for the converters and compiled into the browser page as well. Only the
# native build links threads; the page's build has none (see OrderedPipeline.hpp).
add_library(picturemapping STATIC
  ${CMAKE_CURRENT_LIST_DIR}/common/RgbaToRaster.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bmp2pik/ColourMapping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bmp2pik/NearestColour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bmp2pik/PixelsToRecords.cpp)
target_include_directories(picturemapping PUBLIC
  ${CMAKE_CURRENT_LIST_DIR}/common
  ${CMAKE_CURRENT_LIST_DIR}/bmp2pik)
target_link_libraries(picturemapping PUBLIC imagedata)
