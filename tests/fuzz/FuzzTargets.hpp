#pragma once
// One input through a reader or converter as its program runs it. The fuzzers
// call these, and so does the regression test with every saved input. A broken
// rule (a wrong result, a partial file, an old file changed) aborts, which the
// fuzzer reports as a finding.
#include <cstddef>
#include <cstdint>

enum class FuzzOutcome {
    Accepted,  // read to the end, or converted
    Refused,   // a run-time error report, or the converter's error line
    Skipped,   // a picture too large to be worth the time of a fuzzing run
};

struct FuzzResult {
    FuzzOutcome outcome;
    int code;  // the run-time error code of a refused input in the paint program, else 0
};

// The paint program's raster reading (a resource image drawn onto the screen),
// and the record sequence of both dialects read from a buffer boundary.
FuzzResult fuzzRasterReader(const std::uint8_t* data, std::size_t size);
// A drawing opened in the paint program: every record read and replayed.
FuzzResult fuzzStrokeLog(const std::uint8_t* data, std::size_t size);
// pik2bmp's conversion of the input as a .PIK file.
FuzzResult fuzzPik2bmp(const std::uint8_t* data, std::size_t size);
// bmp2pik's conversion of the input as a .bmp file.
FuzzResult fuzzBmp2pik(const std::uint8_t* data, std::size_t size);
// bmp2pik's argument mode reading the input as a picture of any format.
FuzzResult fuzzPictures(const std::uint8_t* data, std::size_t size);
