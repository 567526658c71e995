#pragma once
// The standard 256-entry palette shared by all three programs.
#include <array>
#include <cstdint>
#include <optional>

namespace pixelmoor {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct PaletteEntry {
    Rgb color;
    bool mapped;  // false for the display-only indices 0, 31 and 247..255
};

using Palette = std::array<PaletteEntry, 256>;

// The constant table (VGA default palette in 24-bit form, index 34 = 8000FF).
const Palette& standardPalette();

// Colour of a mapped index; nothing for display-only indices and values outside 0..255.
std::optional<Rgb> colorOfIndex(long index);

// Index of the mapped entry with exactly this colour, or nothing.
std::optional<std::uint8_t> indexOfColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The entry's colour whether mapped or not.
Rgb displayColor(std::uint8_t index);

// The reverse lookup behind indexOfColorKey, visible so that the lookup inlines
// into per-pixel loops. The high 16 bits of a key select a 256-entry page; only
// the few pages that hold palette colours exist.
struct ColorKeyTable {
    std::int16_t pageOf[65536];    // page number, or -1
    std::int16_t pages[256][256];  // at most 245 distinct pages
};
extern const ColorKeyTable kColorKeyTable;

// Direct 24-bit lookup for hot loops: -1 for an unmapped colour, else the index.
// key = r << 16 | g << 8 | b.
inline std::int16_t indexOfColorKey(std::uint32_t key) {
    const std::int16_t page = kColorKeyTable.pageOf[(key >> 8) & 0xFFFF];
    return page < 0 ? std::int16_t(-1) : kColorKeyTable.pages[page][key & 0xFF];
}

}  // namespace pixelmoor
