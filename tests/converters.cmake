# Tests of bmp2pik and pik2bmp: the conversions in-process, the programs as
# processes with piped standard input.
pixelmoor_test(converters_test
  ${CMAKE_CURRENT_SOURCE_DIR}/Bmp2pikTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Pik2bmpTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/BmpDecodingTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/BmpWriterTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/BmpTestWriter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ConverterRun.cpp)
# SDL's BMP writer is the reference that pik2bmp's own writer is compared with.
target_link_libraries(converters_test PRIVATE converterscore SDL2::SDL2)
target_compile_definitions(converters_test PRIVATE
  BMP2PIK_PATH="$<TARGET_FILE:bmp2pik>"
  PIK2BMP_PATH="$<TARGET_FILE:pik2bmp>")
add_dependencies(converters_test bmp2pik pik2bmp)

# The fast record reading and writing the converters rely on.
pixelmoor_test(fast_record_test ${CMAKE_CURRENT_SOURCE_DIR}/FastRecordTest.cpp)
target_link_libraries(fast_record_test PRIVATE imagedata)

# Both converters writing onto a full tmpfs (mounted when the test runs as root).
pixelmoor_test(converter_full_disk_test
  ${CMAKE_CURRENT_SOURCE_DIR}/ConverterFullDiskTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/BmpTestWriter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ConverterRun.cpp)
target_link_libraries(converter_full_disk_test PRIVATE imagedata)
target_compile_definitions(converter_full_disk_test PRIVATE
  BMP2PIK_PATH="$<TARGET_FILE:bmp2pik>"
  PIK2BMP_PATH="$<TARGET_FILE:pik2bmp>")
add_dependencies(converter_full_disk_test bmp2pik pik2bmp)

# The converters' threads: pik2bmp's chunked reading gives what the general
# reader gives, bmp2pik's blocks come in order.
pixelmoor_test(parallel_conversion_test
  ${CMAKE_CURRENT_SOURCE_DIR}/ParallelConversionTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/BmpTestWriter.cpp)
target_link_libraries(parallel_conversion_test PRIVATE converterscore)

# Files on disk as the converters write and read them: case-blind names, kept
# permissions and links, no temporary left after a signal, long names, inputs
# that are no plain file. The preloaded library takes unnamed temporaries away.
add_library(no_unnamed_temporaries MODULE ${CMAKE_CURRENT_SOURCE_DIR}/NoUnnamedTemporaries.cpp)
target_compile_options(no_unnamed_temporaries PRIVATE -fno-sanitize=all)
target_link_options(no_unnamed_temporaries PRIVATE -fno-sanitize=all)
target_link_libraries(no_unnamed_temporaries PRIVATE ${CMAKE_DL_LIBS})
pixelmoor_test(converter_files_test
  ${CMAKE_CURRENT_SOURCE_DIR}/ConverterFilesTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/BmpTestWriter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ConverterRun.cpp)
target_link_libraries(converter_files_test PRIVATE imagedata)
target_compile_definitions(converter_files_test PRIVATE
  BMP2PIK_PATH="$<TARGET_FILE:bmp2pik>"
  PIK2BMP_PATH="$<TARGET_FILE:pik2bmp>"
  NO_UNNAMED_TEMPORARIES_PATH="$<TARGET_FILE:no_unnamed_temporaries>")
add_dependencies(converter_files_test bmp2pik pik2bmp no_unnamed_temporaries)

# The converters started with arguments, as processes.
pixelmoor_test(argument_mode_test
  ${CMAKE_CURRENT_SOURCE_DIR}/ArgumentModeTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/BmpTestWriter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ConverterRun.cpp)
target_link_libraries(argument_mode_test PRIVATE converterscore)
target_compile_definitions(argument_mode_test PRIVATE
  BMP2PIK_PATH="$<TARGET_FILE:bmp2pik>"
  PIK2BMP_PATH="$<TARGET_FILE:pik2bmp>"
  PIXELMOOR_VERSION="${PROJECT_VERSION}")
add_dependencies(argument_mode_test bmp2pik pik2bmp)

# The nearest-colour lookup and the colour modes, in-process.
pixelmoor_test(colour_mapping_test ${CMAKE_CURRENT_SOURCE_DIR}/ColourMappingTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/BmpTestWriter.cpp)
target_link_libraries(colour_mapping_test PRIVATE converterscore)

# The palette files for other programs, and the picture library's loading.
pixelmoor_test(palette_files_test ${CMAKE_CURRENT_SOURCE_DIR}/PaletteFilesTest.cpp)
target_link_libraries(palette_files_test PRIVATE converterscore)
target_compile_definitions(palette_files_test PRIVATE
  PALETTE_GPL_PATH="${PIXELMOOR_PACKAGING_DIR}/pixelmoor.gpl"
  PALETTE_PNG_PATH="${PIXELMOOR_PACKAGING_DIR}/pixelmoor-palette.png")
add_dependencies(palette_files_test palette_files)
