# Tests of bmp2pik and pik2bmp: the conversions in-process, the programs as
# processes with piped standard input.
pixelmoor_test(converters_test
  ${CMAKE_CURRENT_SOURCE_DIR}/Bmp2pikTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Pik2bmpTest.cpp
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
