# Installing and packaging: the programs, the launcher that gives every user a
# run folder of their own, the resource images, the desktop entry, the icons,
# the manual pages, and the Debian package made by CPack.
#
# Layout under the prefix (the directory variables are set in the top-level
# CMakeLists.txt before the resource images' rule in tools/):
#   bin/pixelmoor                      the launcher
#   bin/bmp2pik, bin/pik2bmp           the converters
#   lib/pixelmoor/pixelmoor            the paint program
#   share/pixelmoor/*.PIK              the resource images
#   share/pixelmoor/pixelmoor.gpl, pixelmoor-palette.png   the palette for other programs
#   share/applications/pixelmoor.desktop
#   share/icons/hicolor/SIZE/apps/pixelmoor.png
#   share/man/man1/*.1

foreach(dir CMAKE_INSTALL_BINDIR PIXELMOOR_INSTALL_PROGRAMDIR PIXELMOOR_INSTALL_RESOURCEDIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be relative to the install prefix: the launcher finds the program from its own place")
  endif()
endforeach()

# PNG files of the build's tools, through SDL2_image.
add_library(pngfile STATIC ${CMAKE_CURRENT_LIST_DIR}/PngFile.cpp)
target_include_directories(pngfile PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(pngfile PUBLIC SDL2_image::SDL2_image SDL2::SDL2)

# The icons, cut from the colour-wheel picture of the logo screen.
add_executable(make_icon ${CMAKE_CURRENT_LIST_DIR}/MakeIcon.cpp)
target_link_libraries(make_icon PRIVATE pngfile imagedata)
set(PIXELMOOR_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
set(PIXELMOOR_ICON_SIZES 16 48 256)
set(PIXELMOOR_ICON_FILES)
foreach(size IN LISTS PIXELMOOR_ICON_SIZES)
  list(APPEND PIXELMOOR_ICON_FILES ${PIXELMOOR_PACKAGING_DIR}/pixelmoor-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${PIXELMOOR_ICON_FILES}
  COMMAND make_icon ${PIXELMOOR_RUN_DIR}/bin/image4.PIK ${PIXELMOOR_PACKAGING_DIR}
  DEPENDS make_icon artwork_files ${PIXELMOOR_RUN_DIR}/bin/image4.PIK
  COMMENT "Making the icons"
  VERBATIM)
add_custom_target(icon_files ALL DEPENDS ${PIXELMOOR_ICON_FILES})

# The palette as a GIMP palette and a 16 x 16 swatch, from the palette table.
add_executable(make_palette_files ${CMAKE_CURRENT_LIST_DIR}/MakePaletteFiles.cpp)
target_link_libraries(make_palette_files PRIVATE pngfile imagedata)
set(PIXELMOOR_PALETTE_FILES ${PIXELMOOR_PACKAGING_DIR}/pixelmoor.gpl ${PIXELMOOR_PACKAGING_DIR}/pixelmoor-palette.png)
add_custom_command(
  OUTPUT ${PIXELMOOR_PALETTE_FILES}
  COMMAND make_palette_files ${PIXELMOOR_PACKAGING_DIR}
  DEPENDS make_palette_files
  COMMENT "Writing the palette files"
  VERBATIM)
add_custom_target(palette_files ALL DEPENDS ${PIXELMOOR_PALETTE_FILES})
install(FILES ${PIXELMOOR_PALETTE_FILES} DESTINATION ${PIXELMOOR_INSTALL_RESOURCEDIR})

# The launcher knows the program and the resource images relative to its own folder.
file(RELATIVE_PATH PIXELMOOR_BIN_TO_PROGRAM /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${PIXELMOOR_INSTALL_PROGRAMDIR})
file(RELATIVE_PATH PIXELMOOR_BIN_TO_DATA /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${PIXELMOOR_INSTALL_RESOURCEDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/pixelmoor.in ${PIXELMOOR_PACKAGING_DIR}/pixelmoor @ONLY)
set(PIXELMOOR_DESKTOP_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/pixelmoor.desktop.in)
configure_file(${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.cmake.in ${PIXELMOOR_PACKAGING_DIR}/DesktopEntry.cmake @ONLY)

install(TARGETS pixelmoor RUNTIME DESTINATION ${PIXELMOOR_INSTALL_PROGRAMDIR})
foreach(converter bmp2pik pik2bmp)
  if(TARGET ${converter})
    install(TARGETS ${converter} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(PROGRAMS ${PIXELMOOR_PACKAGING_DIR}/pixelmoor DESTINATION ${CMAKE_INSTALL_BINDIR})
# What lintian asks of the package: manual pages and the changelog compressed
# (gzip -9n: the same bytes on every build), and a copyright file.
find_program(PIXELMOOR_GZIP gzip REQUIRED)
set(PIXELMOOR_GZIPPED)
foreach(source IN ITEMS man1/pixelmoor.1 man1/bmp2pik.1 man1/pik2bmp.1 doc/changelog)
  get_filename_component(name ${source} NAME)
  if(source MATCHES "^man1/")
    set(input ${CMAKE_CURRENT_LIST_DIR}/${name})
  else()
    set(input ${CMAKE_CURRENT_LIST_DIR}/changelog)
  endif()
  set(output ${PIXELMOOR_PACKAGING_DIR}/${source}.gz)
  get_filename_component(outdir ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND ${PIXELMOOR_GZIP} -9nc ${input} > ${output}
    DEPENDS ${input}
    COMMENT "Compressing ${name}")
  list(APPEND PIXELMOOR_GZIPPED ${output})
endforeach()
add_custom_target(gzipped_docs ALL DEPENDS ${PIXELMOOR_GZIPPED})
install(FILES
  ${PIXELMOOR_PACKAGING_DIR}/man1/pixelmoor.1.gz
  ${PIXELMOOR_PACKAGING_DIR}/man1/bmp2pik.1.gz
  ${PIXELMOOR_PACKAGING_DIR}/man1/pik2bmp.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PIXELMOOR_PACKAGING_DIR}/doc/changelog.gz ${CMAKE_CURRENT_LIST_DIR}/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pixelmoor)
foreach(size IN LISTS PIXELMOOR_ICON_SIZES)
  install(FILES ${PIXELMOOR_PACKAGING_DIR}/pixelmoor-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME pixelmoor.png)
endforeach()
install(SCRIPT ${PIXELMOOR_PACKAGING_DIR}/DesktopEntry.cmake)

# The Debian package: `cpack -G DEB` or the `package` target in the build folder.
set(PIXELMOOR_MAINTAINER "Pixelmoor maintainers <maintainers@pixelmoor.example>"
  CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pixelmoor)
set(CPACK_PACKAGE_VENDOR Pixelmoor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${PIXELMOOR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small 256-colour paint program with raster image converters")
# The summary above is the first line; this is the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Pixelmoor is a mouse-driven paint program on a 640 x 480 screen of palette
indices: pen, spray, fill, eraser and round brush in ten sizes, a palette grid
of 255 colours, drawings saved as stroke logs and reopened by replaying them,
and export of a selected rectangle or of the canvas cut into tiles as plain
text raster image files (.PIK).
.
bmp2pik and pik2bmp convert between pictures (BMP, and PNG, GIF, JPEG and
more through SDL2_image) and raster image files; bmp2pik can map any colour
to the nearest palette colour, with or without dithering.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PIXELMOOR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The converters open SDL2_image only for pictures other than BMP and for PNG
# output, and say so when it is missing: recommended, not required.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsdl2-image-2.0-0")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The desktop entry names the launcher by its path under /usr, not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Only the package's own component: its install manifest is then
# install_manifest_pixelmoor.txt and never the one `cmake --install` wrote.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};pixelmoor;/")
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")
include(CPack)
