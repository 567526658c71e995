#pragma once
// The raster image file (".PIK"): a header line with two numbers, then one
// "x y index " line per pixel, every line ended by CR LF.
#include <cstdint>
#include <string>

#include "TextScanner.hpp"
#include "TextWriter.hpp"

namespace pixelmoor {

struct RasterRecord {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t index = 0;
    friend bool operator==(const RasterRecord&, const RasterRecord&) = default;
};

// How a program reads: the paint program ends lines at CR and holds 16-bit
// fields; pik2bmp ends lines at LF and holds 32-bit fields.
struct RasterDialect {
    LineEnd lineEnd;
    std::int64_t min;
    std::int64_t max;
};
inline constexpr RasterDialect kPaintDialect{LineEnd::CR, -32768, 32767};
inline constexpr RasterDialect kConverterDialect{LineEnd::LF, INT32_MIN, INT32_MAX};

struct RasterReader {
    TextScanner scanner;
    RasterDialect dialect = kPaintDialect;
    IoError error = IoError::None;  // last reading error, sticky until the next open
};

// Opens path (ignoring case when the exact name is missing); returns 0 or errno.
int openRaster(RasterReader& r, const std::string& path, RasterDialect dialect);
// Each returns None, DiskReadError or InvalidNumericFormat.
IoError skipHeader(RasterReader& r);
IoError readHeader(RasterReader& r, std::int32_t& width, std::int32_t& height);
// True when no record is left. Blanks after the last record end the data.
bool atEnd(RasterReader& r);
IoError readRecord(RasterReader& r, RasterRecord& record);
void closeRaster(RasterReader& r);

struct RasterWriter {
    TextWriter out;
};

// Creates the file, replacing an existing one only when it is complete. Returns 0 or errno.
// mode: ReplaceSafely, or ReplaceDurably for the editor's own exports and tiles.
int createRaster(RasterWriter& w, const std::string& path, WriteMode mode = WriteMode::ReplaceSafely);
int writeHeader(RasterWriter& w, std::int64_t width, std::int64_t height);
int writeRecord(RasterWriter& w, std::int64_t x, std::int64_t y, std::int64_t index);
// Writes out what is buffered and closes; returns 0 or errno.
int closeRaster(RasterWriter& w);
// Drops an unfinished file; an older file of that name stays as it was.
void abandonRaster(RasterWriter& w);

}  // namespace pixelmoor
