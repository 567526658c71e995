# The browser build, configured with emcmake: the paint program compiled to
# WebAssembly behind the web device, and its page as a folder of static files
# (site/) that any static web server can serve.
set(PIXELMOOR_RUN_DIR ${CMAKE_BINARY_DIR}/run)
file(MAKE_DIRECTORY ${PIXELMOOR_RUN_DIR}/bin)
set(PIXELMOOR_SITE_DIR ${CMAKE_BINARY_DIR}/site)
# The artwork generator runs under node at build time. Emscripten's default
# emulator passes a flag that today's node refuses.
find_program(PIXELMOOR_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PIXELMOOR_NODE})
# Debian's emscripten runs its JavaScript optimizer at link time with the node
# on PATH, which finds Debian's node modules only when told where they are.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env --modify NODE_PATH=path_list_prepend:/usr/share/nodejs)

# The paint program ends by returning and catches nothing. The picture worker
# answers a failed allocation with "not enough memory" (std::bad_alloc caught)
# through code it shares with the paint program, and objects built with and
# without exception catching cannot be linked together: every program keeps it.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

add_subdirectory(imagedata)
add_subdirectory(paint)
add_subdirectory(tools)
add_subdirectory(converters)

add_executable(pixelmoor web/WebMain.cpp)
target_link_libraries(pixelmoor PRIVATE paintcore webdevice)
set_target_properties(pixelmoor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PIXELMOOR_SITE_DIR} OUTPUT_NAME pixelmoor SUFFIX .js)
target_link_options(pixelmoor PRIVATE
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM=1
  -sEXPORTED_FUNCTIONS=_main,_pixelmoorPointer,_pixelmoorKeyByte,_pixelmoorFlushLog
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString
  --pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/run-folder.js)
set_property(TARGET pixelmoor APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/run-folder.js)

# "Picture to import" in a worker: the converters' colour code on its own.
add_executable(pictureworker web/PictureWorker.cpp)
target_link_libraries(pictureworker PRIVATE picturemapping)
set_target_properties(pictureworker PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PIXELMOOR_SITE_DIR} OUTPUT_NAME picture-worker SUFFIX .js)
target_link_options(pictureworker PRIVATE
  --no-entry
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=worker
  -sFORCE_FILESYSTEM=1
  -sEXPORTED_FUNCTIONS=_malloc,_free,_pixelmoorPictureToRaster,_pixelmoorPictureRefusal,_pixelmoorErrorText
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString
  --pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/picture-work.js)
set_property(TARGET pictureworker APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/picture-work.js)

# What the page must know of the program, written from the program's own
# definitions by a generator that node runs at build time.
add_executable(page_facts web/PageFacts.cpp)
target_link_libraries(page_facts PRIVATE paintcore)
target_link_options(page_facts PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0)
add_custom_command(OUTPUT ${PIXELMOOR_SITE_DIR}/page-facts.js
  COMMAND page_facts ${PIXELMOOR_SITE_DIR}/page-facts.js
  DEPENDS page_facts
  COMMENT "Writing the page's facts from the program's definitions"
  VERBATIM)
add_custom_target(page_facts_file ALL DEPENDS ${PIXELMOOR_SITE_DIR}/page-facts.js)

# The page and its resource images.
set(PIXELMOOR_PAGE_FILES index.html page.js page.css sw.js manifest.webmanifest icon.svg)
foreach(f IN LISTS PIXELMOOR_PAGE_FILES)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/web/${f} ${PIXELMOOR_SITE_DIR}/${f} COPYONLY)
endforeach()
add_custom_target(site_bin ALL
  COMMAND ${CMAKE_COMMAND} -DFROM=${PIXELMOOR_RUN_DIR}/bin -DTO=${PIXELMOOR_SITE_DIR}/bin
          -P ${CMAKE_CURRENT_SOURCE_DIR}/web/ShipResources.cmake
  DEPENDS artwork_files ${CMAKE_CURRENT_SOURCE_DIR}/web/ShipResources.cmake
  COMMENT "Shipping the resource images with the page"
  VERBATIM)
