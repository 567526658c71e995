#pragma once
// Pixels (0xAARRGGBB) to palette indices, row by row, for bmp2pik's argument
// mode: exact colours only, the nearest mapped colour, or the nearest with the
// error diffused (Floyd-Steinberg, serpentine, in linear light). A pixel of
// exactly a mapped colour keeps its index in every mode; a fully transparent
// pixel gets none.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "NearestColour.hpp"

namespace pixelmoor {

enum class ColourMode { Exact, Nearest, Dither };

// Linear light 0..1 to the nearest sRGB byte, in steps fine enough near black:
// linearToByteTable()[i] = linearStepToByte(i) for i = 0 .. kLinearSteps.
inline constexpr int kLinearSteps = 1 << 14;
std::uint8_t linearStepToByte(int step);
const std::uint8_t* linearToByteTable();

// Error diffusion starts afresh at every band of this many rows, so that bands
// can be dithered at once on several cores, with the same result on any machine.
inline constexpr int kDitherBandRows = 256;

struct RowMapper {
    ColourMode mode = ColourMode::Exact;
    int width = 0;
    int row = 0;  // the picture's row mapped next: even ones run left to right
    NearestTable* nearest = nullptr;
    // Error carried to the current row, 4 floats a pixel (red, green, blue,
    // unused), one pixel of margin on each side. Mapping a row leaves in it
    // the error for the row below: a pixel's is stored once the walk has
    // passed it, so one row of them is all a band keeps.
    std::vector<float> errorHere;
};

// Starts at picture row firstRow with no error carried; nearest is needed
// (and shared by all mappers) for the nearest and dither modes.
void startRows(RowMapper& m, ColourMode mode, int width, int firstRow, NearestTable* nearest);

// One index per pixel into out (0: no record); returns how many got one.
std::size_t mapRow(RowMapper& m, const std::uint32_t* argb, std::uint8_t* out);

// Rows of several mappers at once, each mapper's rows from a band of its own:
// the same indices and count as mapRow on each in turn. Dithering rows with the
// same width, lookup and direction side by side (up to kMaxRowsTogether) keeps
// a core busy while each pixel waits on the one before it.
inline constexpr int kMaxRowsTogether = 4;
struct RowToMap {
    RowMapper* mapper;
    const std::uint32_t* argb;
    std::uint8_t* out;
};
std::size_t mapRowsTogether(const RowToMap* rows, int count);

}  // namespace pixelmoor
