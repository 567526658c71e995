#pragma once
// The one record formatter of the raster file: a record line is x, y and index in
// decimal, each followed by its separator ("x y index \r\n"). appendRecord lays
// out one line; writers of many records (bmp2pik writes one per pixel) copy the
// same texts from a cache that appendField made once per value.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "RasterFile.hpp"

namespace pixelmoor {

inline constexpr std::string_view kAfterCoordinate = " ";
inline constexpr std::string_view kAfterIndex = " \r\n";
// Bytes appendRecord may write.
inline constexpr std::size_t kRecordRoom = 3 * 20 + 4;

// v in decimal of minimal width, then `after`.
inline char* appendField(char* p, std::int64_t v, std::string_view after) {
    p = std::to_chars(p, p + 20, v).ptr;
    std::memcpy(p, after.data(), after.size());
    return p + after.size();
}

inline char* appendRecord(char* p, std::int64_t x, std::int64_t y, std::int64_t index) {
    p = appendField(p, x, kAfterCoordinate);
    p = appendField(p, y, kAfterCoordinate);
    return appendField(p, index, kAfterIndex);
}

// A field's text with its separator, in one 8-byte slot.
struct NumberText {
    char text[7];
    std::uint8_t length;
};
static_assert(sizeof(NumberText) == 8);

struct RecordTexts {
    std::vector<NumberText> coordinates;  // "v " for v = 0 .. largest
    std::array<NumberText, 256> indices;  // "i \r\n"
};

// Coordinates 0 .. largest (at most 999999).
inline void prepareRecordTexts(RecordTexts& t, std::int32_t largest) {
    auto make = [](std::int32_t v, std::string_view after) {
        char field[24];
        NumberText n{};
        n.length = std::uint8_t(appendField(field, v, after) - field);
        std::memcpy(n.text, field, n.length);
        return n;
    };
    t.coordinates.resize(std::size_t(largest) + 1);
    for (std::int32_t v = 0; v <= largest; ++v) t.coordinates[std::size_t(v)] = make(v, kAfterCoordinate);
    for (int i = 0; i < 256; ++i) t.indices[std::size_t(i)] = make(i, kAfterIndex);
}

// Bytes appendCachedRecord may touch: its three slot copies.
inline constexpr std::size_t kCachedRecordRoom = 3 * sizeof(NumberText);

// The bytes of appendRecord(p, x, y, index) from the cache: x and y within the
// prepared coordinates.
inline char* appendCachedRecord(char* p, const RecordTexts& t, std::int32_t x, std::int32_t y, std::uint8_t index) {
    for (const NumberText* n : {&t.coordinates[std::size_t(x)], &t.coordinates[std::size_t(y)], &t.indices[index]}) {
        std::memcpy(p, n, sizeof *n);
        p += n->length;
    }
    return p;
}

inline int writeRecordCached(RasterWriter& w, const RecordTexts& t, std::int32_t x, std::int32_t y,
                             std::uint8_t index) {
    TextWriter& out = w.out;
    if (kWriteBufferSize - out.used < kCachedRecordRoom)
        if (int e = textwriter_detail::drain(out)) return e;
    char* const p = out.buffer.get() + out.used;
    out.used += std::size_t(appendCachedRecord(p, t, x, y, index) - p);
    return out.error;
}

}  // namespace pixelmoor
