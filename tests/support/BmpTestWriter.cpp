/*
 * Builds BMP files in memory, from pictures of colours or from raw pixel values, and reads plain
 * 24-bit files back. An encoder turns the picture into pixel bytes and on the way enters depth,
 * compression, masks and colour table in a shared Header. Only then can assemble write the
 * headers, since they hold the size of the pixel data and the offset at which it starts. The small
 * functions that read and write little-endian numbers at an offset work on finished files, so
 * single fields can be inspected or changed.
 */
#include "BmpTestWriter.hpp"

#include <stdexcept>

using namespace pixelmoor;

namespace {

constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;

// Low byte first. Bits above the lower 16 are dropped, which lets callers pass a wider value.
void appendLe16(std::string& s, std::uint32_t v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

void appendLe32(std::string& s, std::uint32_t v) {
    appendLe16(s, v & 0xFFFF);
    appendLe16(s, v >> 16);
}

// What is known of the file so far. The public functions set the size and layout, the encoders add
// the rest, and assemble reads it.
struct Header {
    int width = 0, height = 0;
    int bits = 0;
    std::uint32_t compression = kBiRgb;
    int headerSize = 40;
    bool topDown = false;
    std::vector<Rgb> palette;
    // In the order red, green, blue, alpha.
    std::uint32_t masks[4] = {0, 0, 0, 0};
};

// Headers of these sizes have room for the masks inside. With a 40-byte header they follow it
// instead, which assemble handles apart.
bool masksInHeader(int headerSize) { return headerSize == 52 || headerSize == 56 || headerSize >= 108; }

// File header, info header, masks and colour table in front of the pixel data.
std::string assemble(const Header& h, const std::string& pixels) {
    std::string info;
    // The old 12-byte header has 16-bit sizes and no fields for compression, image size or colour
    // count.
    if (h.headerSize == 12) {
        appendLe32(info, 12);
        appendLe16(info, std::uint32_t(h.width));
        appendLe16(info, std::uint32_t(h.height));
        appendLe16(info, 1);
        appendLe16(info, std::uint32_t(h.bits));
    } else {
        appendLe32(info, std::uint32_t(h.headerSize));
        appendLe32(info, std::uint32_t(h.width));
        // A negative height is how the format marks rows stored from the top down.
        appendLe32(info, std::uint32_t(h.topDown ? -h.height : h.height));
        appendLe16(info, 1);
        appendLe16(info, std::uint32_t(h.bits));
        appendLe32(info, h.compression);
        appendLe32(info, std::uint32_t(pixels.size()));
        appendLe32(info, 2835);
        appendLe32(info, 2835);
        appendLe32(info, std::uint32_t(h.palette.size()));
        appendLe32(info, 0);
        if (masksInHeader(h.headerSize))
            for (const auto m : h.masks) appendLe32(info, m);
        // Fills longer headers with zeros up to their stated size. It also cuts: the fields and
        // four masks make 40 + 16 = 56 bytes, so a 52-byte header loses the alpha mask here.
        info.resize(std::size_t(h.headerSize), '\0');
        if (h.headerSize == 40 && h.compression == kBiBitfields)
            for (int i = 0; i < 3; ++i) appendLe32(info, h.masks[i]);
    }
    std::vector<Rgb> palette = h.palette;
    // The old header has no colour count: the table always has 2^bits entries.
    if (h.headerSize == 12 && h.bits <= 8) palette.resize(std::size_t(1) << h.bits);
    for (const Rgb& c : palette) {
        info += char(c.b);
        info += char(c.g);
        info += char(c.r);
        // Entries take four bytes, but three in the table of the old header.
        if (h.headerSize != 12) info += '\0';
    }
    std::string out = "BM";
    // info already contains the masks and the colour table. A 24-bit file with a 40-byte header
    // and no table starts its pixels at 14 + 40 = 54.
    const std::uint32_t offset = std::uint32_t(14 + info.size());
    appendLe32(out, offset + std::uint32_t(pixels.size()));
    appendLe32(out, 0);
    appendLe32(out, offset);
    return out + info + pixels;
}

// Rows are padded to a multiple of four bytes. Three pixels of 24 bits need 9 bytes: (72 + 31) /
// 32 = 3, times 4 gives 12.
std::size_t rowBytes(int width, int bits) { return (std::size_t(width) * std::size_t(bits) + 31) / 32 * 4; }

// Maps a row in file order to a picture row counted from the top. Bottom-up with height 4, file
// row 0 is picture row 3.
int fileRow(const Header& h, int row) { return h.topDown ? row : h.height - 1 - row; }

// Encodes one row of indices; `nibbles` selects RLE4.
void encodeRleRow(std::string& out, const std::vector<std::uint8_t>& idx, bool nibbles) {
    const std::size_t w = idx.size();
    std::size_t i = 0;
    while (i < w) {
        std::size_t run = 1;
        while (i + run < w && run < 255 && idx[i + run] == idx[i]) ++run;
        // Fewer than three pixels left also go out as runs, even of length 1, because the counts
        // 0, 1 and 2 after a zero byte are escape codes and cannot start an absolute stretch.
        if (run >= 2 || w - i < 3) {
            out += char(run);
            out += char(nibbles ? (idx[i] << 4 | idx[i]) : idx[i]);
            i += run;
            continue;
        }
        // A stretch without repeats goes in absolute mode.
        std::size_t n = 0;
        while (i + n < w && n < 255 && !(i + n + 1 < w && idx[i + n] == idx[i + n + 1])) ++n;
        // The stretch ends before the next repeated pair. For 1 2 3 3 it has two pixels, too short
        // for absolute mode, so they become two runs of one. For 1 2 3 4 4 in RLE8 it has three
        // and gives 00 03 01 02 03 00, the last byte being padding.
        if (n < 3) {
            for (std::size_t k = 0; k < n; ++k) {
                out += char(1);
                out += char(nibbles ? idx[i + k] << 4 : idx[i + k]);
            }
        } else {
            out += '\0';
            out += char(n);
            std::size_t bytes = 0;
            if (nibbles) {
                for (std::size_t k = 0; k < n; k += 2) {
                    const int hi = idx[i + k], lo = k + 1 < n ? idx[i + k + 1] : 0;
                    out += char(hi << 4 | lo);
                    ++bytes;
                }
            } else {
                for (std::size_t k = 0; k < n; ++k) out += char(idx[i + k]);
                bytes = n;
            }
            // Absolute data must fill whole 16-bit words. Five RLE4 pixels take three bytes and so
            // get a fourth.
            if (bytes % 2) out += '\0';
        }
        i += n;
    }
}

std::string encodeIndexed(const TestPicture& p, const BmpLayout& layout, Header& h) {
    // Returns the index of a colour and adds new ones to the table in the order they are met. Past
    // 256 colours the 8-bit index wraps, but the size check below throws before such an index is
    // written.
    auto indexOf = [&](Rgb c) {
        for (std::size_t i = 0; i < h.palette.size(); ++i)
            if (h.palette[i] == c) return std::uint8_t(i);
        h.palette.push_back(c);
        return std::uint8_t(h.palette.size() - 1);
    };
    std::vector<std::vector<std::uint8_t>> rows(std::size_t(p.height), std::vector<std::uint8_t>(std::size_t(p.width)));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) rows[std::size_t(y)][std::size_t(x)] = indexOf(p.at(x, y));
    const bool rle = layout.format == BmpFormat::Rle4 || layout.format == BmpFormat::Rle8;
    h.bits = layout.format == BmpFormat::Bits1   ? 1
             : layout.format == BmpFormat::Bits2 ? 2
             : layout.format == BmpFormat::Bits8 || layout.format == BmpFormat::Rle8 ? 8
                                                                                     : 4;
    if (h.palette.size() > (std::size_t(1) << h.bits)) throw std::invalid_argument("too many colours for the depth");
    h.compression = layout.format == BmpFormat::Rle4 ? kBiRle4 : layout.format == BmpFormat::Rle8 ? kBiRle8 : kBiRgb;
    std::string pixels;
    for (int row = 0; row < p.height; ++row) {
        const auto& idx = rows[std::size_t(fileRow(h, row))];
        if (rle) {
            encodeRleRow(pixels, idx, h.bits == 4);
            // End of line, needed between rows only. The length is given because the text consists
            // of zero bytes.
            if (row + 1 < p.height) pixels += std::string("\0\0", 2);
            continue;
        }
        std::string line(rowBytes(p.width, h.bits), '\0');
        for (int x = 0; x < p.width; ++x) {
            const std::size_t bit = std::size_t(x) * std::size_t(h.bits);
            // The leftmost pixel takes the highest bits. At 4 bits, x = 0 is shifted by 4 and x =
            // 1 by 0; at 1 bit, x = 9 goes to byte 1, shifted by 6.
            line[bit / 8] = char(std::uint8_t(line[bit / 8]) | idx[std::size_t(x)] << (8 - h.bits - bit % 8));
        }
        pixels += line;
    }
    // End of bitmap, which also closes the last row.
    if (rle) pixels += std::string("\0\1", 2);
    return pixels;
}

std::string encodeDirect(const TestPicture& p, const BmpLayout& layout, Header& h) {
    h.bits = layout.format == BmpFormat::Rgb24 ? 24 : 32;
    if (layout.format == BmpFormat::Bitfields32) {
        h.compression = kBiBitfields;
        // Red is in the lowest byte, the reverse of the usual blue, green, red order, so a reader
        // that ignores the masks swaps red and blue.
        h.masks[0] = 0x0000FF;
        h.masks[1] = 0x00FF00;
        h.masks[2] = 0xFF0000;
    }
    std::string pixels;
    for (int row = 0; row < p.height; ++row) {
        std::string line;
        for (int x = 0; x < p.width; ++x) {
            const Rgb c = p.at(x, fileRow(h, row));
            if (layout.format == BmpFormat::Bitfields32) {
                line += char(c.r);
                line += char(c.g);
                line += char(c.b);
                line += '\0';
                continue;
            }
            line += char(c.b);
            line += char(c.g);
            line += char(c.r);
            if (h.bits == 32) line += '\0';
        }
        line.resize(rowBytes(p.width, h.bits), '\0');
        pixels += line;
    }
    return pixels;
}

}  // namespace

std::string encodeBmp(const TestPicture& picture, const BmpLayout& layout) {
    Header h;
    h.width = picture.width;
    h.height = picture.height;
    h.headerSize = layout.headerSize;
    h.topDown = layout.topDown;
    const bool direct = layout.format == BmpFormat::Rgb24 || layout.format == BmpFormat::Rgb32 ||
                        layout.format == BmpFormat::Bitfields32;
    // Must come before assemble, as both encoders fill in fields of h.
    const std::string pixels = direct ? encodeDirect(picture, layout, h) : encodeIndexed(picture, layout, h);
    return assemble(h, pixels);
}

std::string encodeRawBmp(const RawPicture& p) {
    Header h;
    h.width = p.width;
    h.height = p.height;
    h.bits = p.bits;
    h.headerSize = p.headerSize;
    // An alpha mask alone does not switch to bitfields, and with a 40-byte header it is not
    // written at all.
    if (p.rMask || p.gMask || p.bMask) {
        h.compression = kBiBitfields;
        h.masks[0] = p.rMask;
        h.masks[1] = p.gMask;
        h.masks[2] = p.bMask;
        h.masks[3] = p.aMask;
    }
    std::string pixels;
    for (int row = 0; row < p.height; ++row) {
        std::string line;
        for (int x = 0; x < p.width; ++x) {
            // The raw values are stored from the top row down, whatever the order in the file.
            const std::uint32_t v = p.pixels[std::size_t(fileRow(h, row)) * std::size_t(p.width) + std::size_t(x)];
            if (p.bits == 16)
                appendLe16(line, v);
            else
                appendLe32(line, v);
        }
        // Matters for an odd width at 16 bits: three pixels take 6 bytes and are padded to 8.
        line.resize(rowBytes(p.width, p.bits), '\0');
        pixels += line;
    }
    return assemble(h, pixels);
}

void putLe16(std::string& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = char(value & 0xFF);
    bytes[offset + 1] = char(value >> 8);
}

void putLe32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    putLe16(bytes, offset, std::uint16_t(value & 0xFFFF));
    putLe16(bytes, offset + 2, std::uint16_t(value >> 16));
}

// Goes from the highest byte down. The cast to an unsigned byte keeps values from 0x80 up from
// being sign-extended. All four bytes must lie within the text.
std::uint32_t getLe32(const std::string& bytes, std::size_t offset) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | std::uint8_t(bytes[offset + std::size_t(i)]);
    return v;
}

// Accepts just the plain form: 40-byte header, bottom-up, uncompressed, 24 bits. The length check
// comes first because the field reads after it need those 54 bytes. On false, picture is
// unchanged.
bool decodeBmp24(const std::string& bytes, TestPicture& picture) {
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0 || getLe32(bytes, 14) != 40) return false;
    const std::int32_t width = std::int32_t(getLe32(bytes, 18));
    const std::int32_t height = std::int32_t(getLe32(bytes, 22));
    const std::uint32_t offset = getLe32(bytes, 10);
    // Two 16-bit fields read as one number: the planes, 1, in the low half and the depth, 24, in
    // the high half.
    const std::uint32_t bitsAndPlanes = getLe32(bytes, 26);
    if (width <= 0 || height <= 0 || bitsAndPlanes != (24u << 16 | 1u) || getLe32(bytes, 30) != 0) return false;
    const std::size_t row = rowBytes(width, 24);
    // The size must match exactly, with no bytes after the pixels. A 2 by 2 picture has rows of 8
    // bytes, so 54 + 16 = 70.
    if (getLe32(bytes, 2) != bytes.size() || offset + row * std::size_t(height) != bytes.size()) return false;
    picture = TestPicture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        // The file starts with the bottom row, so picture row 0 is read from the last one.
        const std::size_t start = offset + std::size_t(height - 1 - y) * row;
        for (int x = 0; x < width; ++x) {
            const std::size_t p = start + std::size_t(x) * 3;
            picture.pixels.push_back(Rgb{std::uint8_t(bytes[p + 2]), std::uint8_t(bytes[p + 1]), std::uint8_t(bytes[p])});
        }
    }
    return true;
}
