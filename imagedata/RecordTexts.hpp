#pragma once
// Record lines from cached texts, for writers of many records (bmp2pik writes one
// per pixel): the decimal text of each coordinate and index is made once, and a
// record is three fixed-size copies. The bytes are those of writeRecord.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

#include "RasterFile.hpp"

// A number's text with the bytes that follow it in a record, in one 8-byte slot.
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
    auto make = [](std::int32_t v, const char* tail, std::size_t tailLength) {
        NumberText n{};
        const auto end = std::to_chars(n.text, n.text + sizeof n.text, v).ptr;
        std::memcpy(end, tail, tailLength);
        n.length = std::uint8_t(end - n.text + std::ptrdiff_t(tailLength));
        return n;
    };
    t.coordinates.resize(std::size_t(largest) + 1);
    for (std::int32_t v = 0; v <= largest; ++v) t.coordinates[std::size_t(v)] = make(v, " ", 1);
    for (int i = 0; i < 256; ++i) t.indices[std::size_t(i)] = make(i, " \r\n", 3);
}

// x and y within the prepared coordinates.
inline int writeRecordCached(RasterWriter& w, const RecordTexts& t, std::int32_t x, std::int32_t y,
                             std::uint8_t index) {
    TextWriter& out = w.out;
    if (kWriteBufferSize - out.used < 3 * sizeof(NumberText))
        if (int e = textwriter_detail::drain(out)) return e;
    char* p = out.buffer.get() + out.used;
    for (const NumberText* n : {&t.coordinates[std::size_t(x)], &t.coordinates[std::size_t(y)], &t.indices[index]}) {
        std::memcpy(p, n, sizeof *n);
        p += n->length;
    }
    out.used = std::size_t(p - out.buffer.get());
    return out.error;
}
