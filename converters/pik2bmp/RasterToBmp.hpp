#pragma once
// pik2bmp: name + ".PIK" in, name + ".bmp" out, every record painted in its
// index's colour on a white bitmap of the header's size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ConsoleDialogue.hpp"

namespace pixelmoor {

Conversion convertRasterToBmp(const std::string& name);

// How the records are read: in chunks of chunkBytes parsed on `workers` threads
// (the calling one among them; 0: chunks in turn, painted as they are parsed),
// then by the general reader from where the chunks stop (chunkBytes 0: the
// general reader alone). Every way gives the same bitmap.
struct RecordReading {
    std::size_t chunkBytes;
    int workers;
};
Conversion convertRasterToBmp(const std::string& name, RecordReading reading);
RecordReading defaultRecordReading();

// Reading and painting alone, for the argument mode, which saves the bitmap in
// the format asked for.
struct Bitmap24;
struct IndexPlane;
enum class RasterProblem { None, CannotOpen, ReadFailed, NotRaster, BadSize, NoMemory };
struct PaintedSize {
    std::int32_t width = 0, height = 0;  // the header's numbers
};
RasterProblem paintRasterPlane(const std::string& path, RecordReading reading, IndexPlane& plane, PaintedSize& size);
// The same, in colours.
RasterProblem paintRasterFile(const std::string& path, RecordReading reading, Bitmap24& bitmap, PaintedSize& size);

// The whole program: dialogue and conversion; returns the exit status.
int runPik2bmp(std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace pixelmoor
