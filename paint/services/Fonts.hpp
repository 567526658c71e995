#pragma once
// The two fonts of the graphics services, both of this project's own design.
#include <cstdint>

namespace pixelmoor {

// Font 0: 8 x 8 cells. Row r of a glyph is a byte whose bit 7 is the leftmost pixel.
inline constexpr int kBitmapFontSize = 8;
const std::uint8_t* bitmapGlyph(unsigned char c);

// Font 2, the small font: kSmallFontHeight rows (cap height 7, then descenders),
// each glyph of its own width; bit (width - 1 - column) of a row is column's pixel.
inline constexpr int kSmallFontHeight = 9;
struct SmallGlyph {
    std::uint8_t width;    // pixels drawn; the advance is width + 1
    std::uint8_t rows[kSmallFontHeight];
};
const SmallGlyph& smallGlyph(unsigned char c);

}  // namespace pixelmoor
