# Fuzzing: the entry functions of the four targets as a library, the regression
# test that feeds them every saved input, and (with PIXELMOOR_FUZZ, clang only)
# the libFuzzer programs built under AddressSanitizer and UBSan.
option(PIXELMOOR_FUZZ "Build the libFuzzer targets (clang)" OFF)

set(PIXELMOOR_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(fuzztargets STATIC
  ${PIXELMOOR_FUZZ_DIR}/FuzzTargets.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/BmpTestWriter.cpp)
target_include_directories(fuzztargets PUBLIC ${PIXELMOOR_FUZZ_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(fuzztargets PUBLIC paintcore converterscore)

pixelmoor_test(fuzz_regression_test ${PIXELMOOR_FUZZ_DIR}/FuzzRegressionTest.cpp)
target_link_libraries(fuzz_regression_test PRIVATE fuzztargets)
target_compile_definitions(fuzz_regression_test PRIVATE
  PIXELMOOR_FUZZ_CORPUS_DIR="${PIXELMOOR_FUZZ_DIR}/corpus"
  PIXELMOOR_REGRESSIONS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/regressions")

if(PIXELMOOR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PIXELMOOR_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  # Coverage for the code under test; the fuzzer's own main only in the programs.
  foreach(lib imagedata paintservices paintscreen painttools paintfiles paintcore convertercommon bmp2pikcore pik2bmpcore fuzztargets)
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link ${sanitizers})
    # Whatever links these gets the sanitizer runtimes, tests included.
    target_link_options(${lib} INTERFACE -fsanitize=address,undefined)
  endforeach()
  add_custom_target(fuzzers)
  foreach(pair raster_reader:fuzzRasterReader stroke_log:fuzzStrokeLog pik2bmp:fuzzPik2bmp bmp2pik:fuzzBmp2pik)
    string(REPLACE ":" ";" parts ${pair})
    list(GET parts 0 target)
    list(GET parts 1 entry)
    add_executable(fuzz_${target} ${PIXELMOOR_FUZZ_DIR}/FuzzMain.cpp)
    target_compile_definitions(fuzz_${target} PRIVATE PIXELMOOR_FUZZ_ENTRY=${entry})
    target_compile_options(fuzz_${target} PRIVATE -fsanitize=fuzzer ${sanitizers})
    target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${target} PRIVATE fuzztargets)
    add_dependencies(fuzzers fuzz_${target})
  endforeach()
endif()
