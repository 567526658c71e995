#include "BmpLoading.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ColumnTiles.hpp"
#include "FileNames.hpp"
#include "Palette.hpp"
#include "PictureLimits.hpp"

namespace pixelmoor {

namespace {

// Values of the header's compression field.
constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;
constexpr std::uint32_t kCoreHeader = 12, kInfoHeader = 40, kOs2Header = 64;

// Built byte by byte, so neither the alignment of p nor the byte order of the machine matters. The
// bytes 36 00 0C 00 (hex) read by le32 give 0x000C0036.
std::uint32_t le16(const unsigned char* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t le32(const unsigned char* p) { return le16(p) | le16(p + 2) << 16; }

// Field offsets further down are fixed per header size, so an unlisted size is refused rather than
// read by guesswork. The largest, 124, needs 14 + 124 = 138 bytes of the file's head.
bool knownHeaderSize(std::uint32_t size) {
    switch (size) {
        case 12: case 40: case 52: case 56: case 64: case 108: case 124:
            return true;
        default:
            return false;
    }
}

// Refuses ALPHABITFIELDS, JPEG and PNG, and the OS/2 Huffman and RLE24 codes
// (3 and 4 in the 64-byte header).
bool depthFitsCompression(int bits, std::uint32_t compression, std::uint32_t headerSize) {
    // Headers of 12 bytes do not come through here, as they have no compression field;
    // checkBmpHeader tests their depths itself.
    switch (compression) {
        case kBiRgb:
            return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
        case kBiRle8:
            return bits == 8;
        case kBiRle4:
            return bits == 4;
        case kBiBitfields:
            return headerSize != kOs2Header && (bits == 16 || bits == 32);
        default:
            return false;
    }
}

// The key is 0xRRGGBB. A colour outside the palette becomes 0, the value indexColumns also gives
// undefined pixels.
std::uint8_t indexOfKey(std::uint32_t key) {
    const std::int16_t i = indexOfColorKey(key);
    return i < 0 ? std::uint8_t(0) : std::uint8_t(i);
}

// indexOfKey for the per-pixel loops, in two byte-wide steps without a branch:
// the page of the key's red and green, then blue's index in it. Page 0 holds
// no index. Half the size of the palette's own table, so it stays in cache.
struct ByteKeyTable {
    // Indexed by red * 256 + green. A zero leads to the all-zero page, so a missing colour needs
    // no test.
    std::uint8_t pageOf[65536];
    std::uint8_t pages[256][256];
};

// Built once, on first use; the language makes that initialisation thread-safe. The table starts
// zeroed, so only pages that hold palette colours have to be filled.
const ByteKeyTable& byteKeyTable() {
    static const ByteKeyTable* const table = [] {
        static ByteKeyTable t{};
        for (std::uint32_t rg = 0; rg < 65536; ++rg) {
            const std::int16_t page = kColorKeyTable.pageOf[rg];
            if (page < 0) continue;
            // Pages move up by one to leave page 0 empty. This needs the source's page numbers to
            // stay at 254 or below, or they would fit neither the byte nor the array.
            t.pageOf[rg] = std::uint8_t(page + 1);
            for (std::uint32_t b = 0; b < 256; ++b) t.pages[page + 1][b] = indexOfKey(rg << 8 | b);
        }
        return &t;
    }();
    return *table;
}

inline std::uint8_t indexOfKey(const ByteKeyTable& t, std::uint32_t key) {
    // For key 0x123456 the page is pageOf[0x1234] and the entry in it 0x56. Bits above the low 24
    // are masked off.
    return t.pages[t.pageOf[key >> 8 & 0xFFFF]][key & 0xFF];
}

// A field of n bits widened to 8: its bits repeated under 8 bits (5 bits:
// v*8 + v/4), its top 8 bits from 8 bits on.
std::uint8_t widen(std::uint32_t v, int n) {
    if (n <= 0) return 0;
    if (n >= 8) return std::uint8_t(v >> (n - 8));
    std::uint32_t out = 0;
    // Copies v at steps of n bits until 8 bits are covered. With n = 5 and v = 22 the shifts are 3
    // and -2: 176 | 5 = 181. With n = 1 a set bit fills all eight places and gives 255.
    for (int shift = 8 - n; shift > -n; shift -= n) out |= shift >= 0 ? v << shift : v >> -shift;
    return std::uint8_t(out & 0xFF);
}

// False for a mask whose bits are not one run.
bool channelOf(std::uint32_t mask, BmpChannel& c) {
    c = BmpChannel{};
    // An absent channel is valid and keeps its default state.
    if (!mask) return true;
    const int low = std::countr_zero(mask);
    const int n = std::popcount(mask);
    // Shifted down, a single run of n bits equals 2^n - 1: 0x07E0 has low = 5 and n = 6 and gives
    // 0x3F. 0x0505 has four bits but gives 0x505, not 0xF, and is refused. 32 bits are handled
    // apart because shifting 1u by 32 is undefined.
    if ((mask >> low) != (n == 32 ? 0xFFFFFFFFu : (1u << n) - 1)) return false;
    const int used = n < 8 ? n : 8;  // only the top 8 bits of a wide field count
    // Skips the low bits of a wide field: mask 0x3FF00000 has low = 20 and n = 10, so the shift is
    // 22 and the upper 8 of its 10 bits are used.
    c.shift = low + n - used;
    c.mask = (1u << used) - 1;
    for (std::uint32_t v = 0; v <= c.mask; ++v) c.lut[v] = widen(v, used);
    return true;
}

inline std::uint32_t channelValue(const BmpChannel& c, std::uint32_t v) { return c.lut[(v >> c.shift) & c.mask]; }

// Channels 0, 1 and 2 are red, green and blue. In a 5-5-5 picture 0x7C1F has full red and blue and
// gives the key 0xFF00FF.
inline std::uint32_t keyOfValue(const LoadedBmp& b, std::uint32_t v) {
    return channelValue(b.channels[0], v) << 16 | channelValue(b.channels[1], v) << 8 | channelValue(b.channels[2], v);
}

// Closes the file on whichever return loadBmp takes. A mapping made from the descriptor stays
// valid after that.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

MappedMemory anonymous(std::size_t bytes, int extraFlags = 0) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | extraFlags, -1, 0);
    if (p == MAP_FAILED) return MappedMemory(nullptr, MappedBytes{0});
    return MappedMemory(static_cast<std::uint8_t*>(p), MappedBytes{bytes});
}

// Expands an RLE4 or RLE8 stream into one palette entry per pixel, top row first,
// with a bit per pixel for the pixels it gives: an early end of line or of the
// bitmap and delta skips leave pixels undefined. The stream ends with its
// end-of-bitmap code or with a line end or delta past the last row; one that
// runs out of the file first is truncated.
BmpProblem expandRle(LoadedBmp& b, const std::uint8_t* p, const std::uint8_t* end, bool nibbles, int entries) {
    const std::size_t w = std::size_t(b.width), h = std::size_t(b.height);
    const std::size_t pixels = w * h;
    b.expanded = anonymous(pixels);
    // One bit per pixel, rounded up to whole bytes: 10 pixels take 2.
    b.defined = anonymous((pixels + 7) / 8);
    if (!b.expanded || !b.defined) return BmpProblem::TooLarge;
    std::uint8_t* out = b.expanded.get();
    std::uint8_t* bits = b.defined.get();
    std::size_t x = 0, row = 0;  // row counts from the bottom
    bool bad = false;
    // Pixels past the right edge are dropped while x still advances, so an overlong run does not
    // wrap into another row. An entry outside the table only sets bad here; the loop below acts on
    // it after the whole code.
    auto put = [&](std::uint8_t entry) {
        if (x < w) {
            if (entry >= entries) bad = true;
            // The stream runs from the bottom row up and the buffer from the top down, hence h - 1
            // - row. The loop condition keeps row below h, so this cannot go negative.
            const std::size_t at = (h - 1 - row) * w + x;
            out[at] = entry;
            bits[at / 8] = std::uint8_t(bits[at / 8] | 1u << (at % 8));
        }
        ++x;
    };
    // Once row reaches h the picture is complete, even without an end-of-bitmap code.
    while (row < h) {
        if (end - p < 2) return BmpProblem::TruncatedData;
        const std::uint8_t n = p[0], v = p[1];
        p += 2;
        if (n > 0) {
            // An RLE4 run alternates the two halves of its byte, high half first: n = 5 with v =
            // 0x1A gives 1, 10, 1, 10, 1.
            for (int i = 0; i < n; ++i) put(nibbles ? std::uint8_t(i % 2 ? v & 15 : v >> 4) : v);
        } else if (v == 0) {  // end of line
            x = 0;
            ++row;
        } else if (v == 1) {  // end of bitmap
            break;
        } else if (v == 2) {  // delta: right and up
            if (end - p < 2) return BmpProblem::TruncatedData;
            // A delta may carry x past the width, where put drops pixels until the next line end,
            // or row past the height, which ends the loop.
            x += p[0];
            row += p[1];
            p += 2;
        } else {  // absolute run of v pixels, padded to a whole word
            // Five RLE4 pixels take 3 bytes and are padded to 4; three RLE8 pixels also take 3 and
            // 4.
            const std::size_t bytes = nibbles ? (std::size_t(v) + 1) / 2 : v;
            const std::size_t padded = (bytes + 1) & ~std::size_t(1);
            if (std::size_t(end - p) < bytes) return BmpProblem::TruncatedData;
            for (int i = 0; i < v; ++i) put(nibbles ? std::uint8_t(i % 2 ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
            // If the file ends before the padding byte, only the pixel bytes are skipped, so p
            // does not run past end. The next turn of the loop then reports the truncation.
            p += std::size_t(end - p) < padded ? bytes : padded;
        }
        if (bad) return BmpProblem::IndexOutsideTable;
    }
    return BmpProblem::None;
}

// A palette picture whose table is shorter than its depth allows: every pixel must name an entry.
bool entriesWithinTable(const LoadedBmp& b, int entries) {
    // A full table covers each value the depth can hold, for instance 16 entries at 4 bits, so the
    // scan can be skipped.
    if (entries >= (1 << b.bits)) return true;
    for (int y = 0; y < b.height; ++y) {
        const std::uint8_t* row = b.rows + std::ptrdiff_t(y) * b.stride;
        if (b.kind == BmpPixels::Indexed) {
            for (int x = 0; x < b.width; ++x)
                if (row[x] >= entries) return false;
        } else {
            const int perByte = 8 / b.bits;
            for (int x = 0; x < b.width; ++x) {
                // The leftmost pixel sits in the highest bits: at 4 bits x = 0 shifts by 4 and x =
                // 1 by 0; at 1 bit x = 7 shifts by 0.
                const int shift = 8 - b.bits * (x % perByte + 1);
                if ((row[x / perByte] >> shift & ((1 << b.bits) - 1)) >= entries) return false;
            }
        }
    }
    return true;
}

// Expects info as passed by checkBmpHeader. size is the number of mapped bytes, which can be less
// than the length of the file.
BmpProblem decode(LoadedBmp& b, const BmpHeaderInfo& info, const std::uint8_t* file, std::uint64_t size) {
    b.width = int(info.width);
    b.height = int(info.height);
    b.bits = info.bitCount;
    // The info header starts after the 14-byte file header; offsets added to info0 count from
    // there.
    const std::uint8_t* info0 = file + 14;
    const bool core = info.headerSize == kCoreHeader;

    if (info.bitCount <= 8) {
        // The colour table follows the headers: 3-byte entries after the old
        // header, 4-byte ones after the others; its length is the count the
        // header gives, or the depth's full count.
        const int most = 1 << info.bitCount;
        std::uint32_t used = core ? 0 : le32(info0 + 32);
        // Zero or a count beyond the depth means a full table: at 8 bits, 0 and 300 both give 256,
        // while 10 stays 10.
        const int entries = used == 0 || used > std::uint32_t(most) ? most : int(used);
        const std::size_t entryBytes = core ? 3 : 4;
        const std::uint64_t tableAt = 14 + info.headerSize;
        if (tableAt + std::uint64_t(entries) * entryBytes > size) return BmpProblem::ColourTable;
        // Always 256 entries, so a pixel byte can index it without a range check even when the
        // file's table is shorter.
        b.indexOfValue.assign(256, 0);
        for (int i = 0; i < entries; ++i) {
            const std::uint8_t* e = file + tableAt + std::size_t(i) * entryBytes;
            // Table entries are stored blue, green, red. A fourth byte is ignored, and the colour
            // counts as opaque.
            const std::uint32_t key = std::uint32_t(e[2]) << 16 | std::uint32_t(e[1]) << 8 | e[0];
            b.argbOfEntry[i] = 0xFF000000u | key;
            b.indexOfValue[std::size_t(i)] = indexOfKey(key);
        }
        if (info.compression == kBiRle8 || info.compression == kBiRle4) {
            b.kind = BmpPixels::Indexed;
            const BmpProblem p = expandRle(b, file + info.pixelOffset, file + size, info.compression == kBiRle4, entries);
            if (p != BmpProblem::None) return p;
            // The expanded rows are already top-down and unpadded. Returning here skips the table
            // check at the end, since expandRle has checked the entries it stored.
            b.rows = b.expanded.get();
            b.stride = b.width;
            return BmpProblem::None;
        }
        b.kind = info.bitCount == 8 ? BmpPixels::Indexed : BmpPixels::Packed;
    } else if (info.bitCount == 24) {
        b.kind = BmpPixels::Rgb24;
    } else {
        b.kind = info.bitCount == 16 ? BmpPixels::Direct16 : BmpPixels::Direct32;
        // In the order red, green, blue, alpha.
        std::uint32_t masks[4] = {0, 0, 0, 0};
        if (info.compression == kBiBitfields) {
            // After a 40-byte header the three masks follow it; longer headers hold them.
            for (int i = 0; i < 3; ++i) masks[i] = le32(info0 + 40 + 4 * i);
            if (info.headerSize >= 56 && info.bitCount == 32) masks[3] = le32(info0 + 52);
        }
        // Applies without bit fields and also when the three colour masks are all zero: 5-5-5 for
        // 16 bits, 8-8-8 for 32.
        if (!masks[0] && !masks[1] && !masks[2]) {
            if (info.bitCount == 16) {
                masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
            } else {
                masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
            }
        }
        // A 16-bit pixel has no bits above the low 16, so a mask reaching there cannot describe
        // it.
        if (info.bitCount == 16)
            for (auto& m : masks)
                if (m > 0xFFFF) return BmpProblem::UnsupportedLayout;
        // This also fills the channels' tables, so it has to come before keyOfValue is used below.
        for (int i = 0; i < 4; ++i)
            if (!channelOf(masks[i], b.channels[i])) return BmpProblem::UnsupportedLayout;
        b.hasAlpha = masks[3] != 0;
        if (info.bitCount == 16) {
            // With the index of all 65,536 possible values worked out here, indexColumns needs one
            // lookup per 16-bit pixel.
            b.indexOfValue.resize(65536);
            for (std::uint32_t v = 0; v < 65536; ++v) b.indexOfValue[v] = indexOfKey(keyOfValue(b, v));
        }
    }
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes.
    const std::size_t rowBytes = (std::size_t(info.width) * std::size_t(info.bitCount) + 31) / 32 * 4;
    const std::uint8_t* data = file + info.pixelOffset;
    if (info.topDown) {
        b.rows = data;
        b.stride = std::ptrdiff_t(rowBytes);
    } else {
        // The top row of the picture is stored last. With 3 rows of 16 bytes rows is data + 32,
        // and the stride of -16 leads through data + 16 to data.
        b.rows = data + rowBytes * std::size_t(info.height - 1);
        b.stride = -std::ptrdiff_t(rowBytes);
    }
    if (info.bitCount <= 8) {
        const std::uint32_t used = core ? 0 : le32(info0 + 32);
        const int most = 1 << info.bitCount;
        // Must follow the set-up of rows and stride, because the scan reads the pixels through
        // them.
        if (!entriesWithinTable(b, used == 0 || used > std::uint32_t(most) ? most : int(used)))
            return BmpProblem::IndexOutsideTable;
    }
    return BmpProblem::None;
}

inline bool isDefined(const LoadedBmp& b, std::size_t at) { return b.defined.get()[at / 8] >> (at % 8) & 1; }

// The palette entry of pixel x in a row of 1, 2 or 4 bits per pixel.
inline std::uint8_t packedEntry(const std::uint8_t* row, int x, int bits) {
    // At 4 bits the byte 0x3C holds entry 3 for the even x and 12 for the odd one.
    const int perByte = 8 / bits;
    const int shift = 8 - bits * (x % perByte + 1);
    return std::uint8_t(row[x / perByte] >> shift & ((1 << bits) - 1));
}

// The lookup walks the picture's rows in tiles (see walkColumnTiles).
template <typename IndexAt>
void walkTiles(const LoadedBmp& b, int x0, int count, std::uint8_t* out, IndexAt indexAt) {
    walkColumnTiles(
        b.height, x0, count, out, [&b](int y) { return b.rows + std::ptrdiff_t(y) * b.stride; }, indexAt);
}

}  // namespace

// munmap needs the length as well as the address, so the deleter carries the size given at mapping
// time.
void MappedBytes::operator()(std::uint8_t* p) const {
    if (p) ::munmap(p, bytes);
}

const char* describeBmpProblem(BmpProblem p) {
    switch (p) {
        case BmpProblem::None: return "no problem";
        case BmpProblem::NotFound: return "file not found";
        case BmpProblem::NotRegularFile: return "not a regular file";
        case BmpProblem::ReadFailed: return "file could not be read";
        case BmpProblem::NotBmp: return "not a BMP picture";
        case BmpProblem::HeaderSize: return "unsupported header size";
        case BmpProblem::Planes: return "plane count not 1";
        case BmpProblem::DepthCompression: return "unsupported depth and compression";
        case BmpProblem::Width: return "width not positive";
        case BmpProblem::Height: return "height zero";
        case BmpProblem::TooLarge: return "picture too large";
        case BmpProblem::TopDownCompressed: return "compressed rows stored top-down";
        case BmpProblem::PixelOffset: return "pixel data offset outside the file";
        case BmpProblem::ColourTable: return "colour table cut short";
        case BmpProblem::TruncatedData: return "pixel data cut short";
        case BmpProblem::IndexOutsideTable: return "pixel outside the colour table";
        case BmpProblem::UnsupportedLayout: return "unsupported bit field layout";
        case BmpProblem::FileChanged: return "file changed while reading";
    }
    return "unknown problem";
}

BmpProblem checkBmpHeader(const unsigned char* head, std::size_t n, std::uint64_t fileSize, BmpHeaderInfo& info) {
    // 18 bytes cover the file header and the 4-byte size of the header after it, which is read
    // next.
    if (n < 18 || head[0] != 'B' || head[1] != 'M') return BmpProblem::NotBmp;
    info = BmpHeaderInfo{};
    info.pixelOffset = le32(head + 10);
    info.headerSize = le32(head + 14);
    if (!knownHeaderSize(info.headerSize)) return BmpProblem::HeaderSize;
    // n counts the bytes really read, so a file that ends inside its header is caught before the
    // fields are used.
    if (n < 14 + info.headerSize) return BmpProblem::TruncatedData;
    std::uint32_t planes;
    std::int64_t rows;
    if (info.headerSize == kCoreHeader) {
        // The 12-byte header has unsigned 16-bit sizes, so such a picture cannot be top-down.
        info.width = le16(head + 18);
        rows = le16(head + 20);
        planes = le16(head + 22);
        info.bitCount = int(le16(head + 24));
        if (info.bitCount != 1 && info.bitCount != 4 && info.bitCount != 8 && info.bitCount != 24)
            return BmpProblem::DepthCompression;
    } else {
        info.width = std::int32_t(le32(head + 18));
        rows = std::int32_t(le32(head + 22));
        planes = le16(head + 26);
        info.bitCount = int(le16(head + 28));
        info.compression = le32(head + 30);
        if (!depthFitsCompression(info.bitCount, info.compression, info.headerSize)) return BmpProblem::DepthCompression;
    }
    if (planes != 1) return BmpProblem::Planes;
    info.topDown = rows < 0;
    // rows is 64 bits wide, so even the lowest 32-bit height, -2147483648, can be negated without
    // overflow.
    info.height = info.topDown ? -rows : rows;
    const bool compressed = info.compression == kBiRle8 || info.compression == kBiRle4;
    // Compressed rows run bottom-up only.
    if (compressed && info.topDown) return BmpProblem::TopDownCompressed;
    if (info.width <= 0) return BmpProblem::Width;
    if (info.height == 0) return BmpProblem::Height;
    if (!pictureSizeAllowed(info.width, info.height)) return BmpProblem::TooLarge;
    // Three masks of 4 bytes follow a 40-byte header with bit fields, so its pixels can start no
    // earlier than 14 + 40 + 12 = 66. Together with the test below, this guarantees that decode
    // finds the masks inside the file.
    const std::uint64_t masks = info.headerSize == kInfoHeader && info.compression == kBiBitfields ? 12 : 0;
    if (info.pixelOffset < 14 + info.headerSize + masks || info.pixelOffset >= fileSize) return BmpProblem::PixelOffset;
    if (!compressed) {
        const std::uint64_t rowBytes = (std::uint64_t(info.width) * std::uint64_t(info.bitCount) + 31) / 32 * 4;
        // The subtraction cannot wrap, since the offset was just found to be below fileSize. The
        // length of a compressed picture is unknown here, so expandRle checks it as it goes.
        if (rowBytes * std::uint64_t(info.height) > fileSize - info.pixelOffset) return BmpProblem::TruncatedData;
    }
    return BmpProblem::None;
}

BmpProblem loadBmp(const std::string& path, LoadedBmp& bmp) {
    bmp = LoadedBmp{};
    if (path.find('\0') != std::string::npos) return BmpProblem::NotFound;
    Descriptor d;
    if (const int e = openRegularFile(resolveIgnoringCase(path), d.fd))
        return e == ENOENT || e == ENOTDIR || e == ENAMETOOLONG ? BmpProblem::NotFound
               : e == EISDIR || e == ENXIO                      ? BmpProblem::NotRegularFile
                                                                : BmpProblem::ReadFailed;
    struct stat st;
    if (::fstat(d.fd, &st) != 0) return BmpProblem::ReadFailed;
    const std::uint64_t size = std::uint64_t(st.st_size);
    unsigned char head[kBmpHeadBytes];
    std::size_t got = 0;
    while (got < sizeof head) {
        const ssize_t k = ::pread(d.fd, head + got, sizeof head - got, off_t(got));
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) return BmpProblem::ReadFailed;
        if (k == 0) break;
        got += std::size_t(k);
    }
    BmpHeaderInfo info;
    if (const BmpProblem p = checkBmpHeader(head, got, size, info); p != BmpProblem::None) return p;
    // Uncompressed rows are all read: mapped at once, up to their end (and the
    // headers and largest colour table), however long the file. An RLE stream
    // is read as far as it goes.
    std::uint64_t span = size;
    if (info.compression != kBiRle8 && info.compression != kBiRle4) {
        const std::uint64_t rowBytes = (std::uint64_t(info.width) * std::uint64_t(info.bitCount) + 31) / 32 * 4;
        const std::uint64_t used = std::max<std::uint64_t>(info.pixelOffset + rowBytes * std::uint64_t(info.height),
                                                           14 + info.headerSize + 12 + 256 * 4);
        span = std::min(size, used);
    }
    // Read into memory of our own rather than mapped: a file cut short under a
    // mapping would end the process with SIGBUS.
    // Faulted in at once: page by page would cost more than the copy. (Large
    // pages cut exact mode's time a little and made the dither's slower.)
    bmp.file = anonymous(span, MAP_POPULATE);
    if (!bmp.file) return BmpProblem::ReadFailed;
    for (std::uint64_t at = 0; at < span;) {
        const std::size_t want = std::size_t(std::min<std::uint64_t>(span - at, std::uint64_t(1) << 30));
        const ssize_t k = ::pread(d.fd, bmp.file.get() + at, want, off_t(at));
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) return BmpProblem::ReadFailed;
        if (k == 0) return BmpProblem::FileChanged;
        at += std::uint64_t(k);
    }
    struct stat after;
    if (::fstat(d.fd, &after) != 0 || after.st_size != st.st_size || after.st_mtim.tv_sec != st.st_mtim.tv_sec ||
        after.st_mtim.tv_nsec != st.st_mtim.tv_nsec)
        return BmpProblem::FileChanged;
    const BmpProblem p = decode(bmp, info, bmp.file.get(), span);
    if (p != BmpProblem::None) bmp = LoadedBmp{};
    return p;
}

// Writes the palette indexes of columns x0 to x0 + count - 1 to out, in the order set by
// walkColumnTiles. The pixel kind is chosen once out here, so the per-pixel code has no switch.
// The columns must lie within the picture.
void indexColumns(const LoadedBmp& bmp, int x0, int count, std::uint8_t* out) {
    const std::uint8_t* table = bmp.indexOfValue.data();
    switch (bmp.kind) {
        case BmpPixels::Indexed:
            // Only RLE pictures have this map. A pixel the stream left out must give 0 and not the
            // index of entry 0, which its zeroed byte would select.
            if (bmp.defined) {
                walkTiles(bmp, x0, count, out, [&](const std::uint8_t* row, int x, int y) {
                    const std::size_t at = std::size_t(y) * std::size_t(bmp.width) + std::size_t(x);
                    return isDefined(bmp, at) ? table[row[x]] : std::uint8_t(0);
                });
            } else {
                walkTiles(bmp, x0, count, out, [table](const std::uint8_t* row, int x, int) { return table[row[x]]; });
            }
            break;
        case BmpPixels::Packed: {
            const int bits = bmp.bits;
            walkTiles(bmp, x0, count, out,
                      [table, bits](const std::uint8_t* row, int x, int) { return table[packedEntry(row, x, bits)]; });
            break;
        }
        case BmpPixels::Direct16:
            walkTiles(bmp, x0, count, out, [table](const std::uint8_t* row, int x, int) {
                return table[le16(row + 2 * std::size_t(x))];
            });
            break;
        case BmpPixels::Rgb24:
            // The table is bound once in the capture, so byteKeyTable is not called per pixel. The
            // bytes are blue, green, red, so p[2] and p[1] choose the page and p[0] the place in
            // it.
            walkTiles(bmp, x0, count, out, [&keys = byteKeyTable()](const std::uint8_t* row, int x, int) {
                const std::uint8_t* p = row + 3 * std::size_t(x);
                return keys.pages[keys.pageOf[p[2] << 8 | p[1]]][p[0]];
            });
            break;
        case BmpPixels::Direct32:
            // A table over all 32-bit values would be too big, so the channels are taken apart for
            // each pixel. Alpha plays no part in the index.
            walkTiles(bmp, x0, count, out, [&bmp, &keys = byteKeyTable()](const std::uint8_t* row, int x, int) {
                return indexOfKey(keys, keyOfValue(bmp, le32(row + 4 * std::size_t(x))));
            });
            break;
    }
}

// Each layout has its own row loop, so no pixel pays for choosing one.
void bmpRowsArgb(const LoadedBmp& bmp, int y0, int count, std::uint32_t* out) {
    const std::size_t w = std::size_t(bmp.width);
    const std::uint32_t* const entry = bmp.argbOfEntry;
    for (int y = y0; y < y0 + count; ++y, out += w) {
        const std::uint8_t* row = bmp.rows + std::ptrdiff_t(y) * bmp.stride;
        switch (bmp.kind) {
            case BmpPixels::Indexed:
                if (bmp.defined) {
                    const std::size_t first = std::size_t(y) * w;
                    for (std::size_t x = 0; x < w; ++x) out[x] = isDefined(bmp, first + x) ? entry[row[x]] : 0u;
                } else {
                    for (std::size_t x = 0; x < w; ++x) out[x] = entry[row[x]];
                }
                break;
            case BmpPixels::Packed: {
                // A whole byte's pixels at a time, the leftmost in its top bits.
                const int bits = bmp.bits, perByte = 8 / bits;
                const std::uint32_t mask = (1u << bits) - 1;
                std::size_t x = 0;
                for (std::size_t i = 0; x < w; ++i) {
                    const std::uint32_t byte = row[i];
                    for (int k = 1; k <= perByte && x < w; ++k, ++x) out[x] = entry[byte >> (8 - bits * k) & mask];
                }
                break;
            }
            case BmpPixels::Direct16:
                for (std::size_t x = 0; x < w; ++x) out[x] = 0xFF000000u | keyOfValue(bmp, le16(row + 2 * x));
                break;
            case BmpPixels::Direct32:
                if (bmp.hasAlpha) {
                    for (std::size_t x = 0; x < w; ++x) {
                        const std::uint32_t v = le32(row + 4 * x);
                        out[x] = channelValue(bmp.channels[3], v) << 24 | keyOfValue(bmp, v);
                    }
                } else {
                    for (std::size_t x = 0; x < w; ++x) out[x] = 0xFF000000u | keyOfValue(bmp, le32(row + 4 * x));
                }
                break;
            case BmpPixels::Rgb24: {
                // B G R of a pixel and the next one's first byte in one load; the
                // last pixel alone, as the row may end the file.
                for (std::size_t x = 0; x + 1 < w; ++x) out[x] = 0xFF000000u | (le32(row + 3 * x) & 0xFFFFFFu);
                const std::uint8_t* p = row + 3 * (w - 1);
                out[w - 1] = 0xFF000000u | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
                break;
            }
        }
    }
}

}  // namespace pixelmoor
