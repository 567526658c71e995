#include "BmpLoading.hpp"

#include <SDL_rwops.h>
#include <SDL_surface.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "FileNames.hpp"
#include "Palette.hpp"
#include "PictureLimits.hpp"

namespace {

constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;
constexpr std::uint32_t kCoreHeader = 12, kInfoHeader = 40, kOs2Header = 64;

std::uint32_t le16(const unsigned char* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t le32(const unsigned char* p) { return le16(p) | le16(p + 2) << 16; }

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

// A component of n bits widened to 8 by repeating its bits (5 bits: v*8 + v/4).
std::uint32_t widen(std::uint32_t v, int n) {
    if (n <= 0) return 0;
    if (n >= 8) return v >> (n - 8);
    std::uint32_t out = 0;
    for (int shift = 8 - n; shift > -n; shift -= n) out |= shift >= 0 ? v << shift : v >> -shift;
    return out & 0xFF;
}

struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

Channel channelOf(std::uint32_t mask) {
    if (!mask) return {};
    return {mask, std::countr_zero(mask), std::popcount(mask)};
}

struct Channels {
    Channel c[3];
    bool bytes = false;  // all three are 8 bits wide
};

Channels channelsOf(const SDL_PixelFormat& f) {
    Channels ch{{channelOf(f.Rmask), channelOf(f.Gmask), channelOf(f.Bmask)}};
    ch.bytes = ch.c[0].bits == 8 && ch.c[1].bits == 8 && ch.c[2].bits == 8;
    return ch;
}

std::uint32_t keyOf(const Channels& ch, std::uint32_t v) {
    std::uint32_t key = 0;
    for (const Channel& c : ch.c) key = key << 8 | widen((v & c.mask) >> c.shift, c.bits);
    return key;
}

std::uint8_t indexOfKey(std::uint32_t key) {
    const std::int16_t i = indexOfColorKey(key);
    return i < 0 ? std::uint8_t(0) : std::uint8_t(i);
}

// Looks up every pixel of the block row by row and stores the indices column after column.
template <typename IndexOf>
void scanBlock(const LoadedBmp& bmp, int x0, int count, int bytesPerPixel, std::uint8_t* out, IndexOf indexOf) {
    const SDL_Surface* s = bmp.surface.get();
    const auto* base = static_cast<const unsigned char*>(s->pixels);
    const std::size_t h = std::size_t(bmp.height);
    for (std::size_t y = 0; y < h; ++y) {
        const unsigned char* row = base + y * std::size_t(s->pitch) + std::size_t(x0) * std::size_t(bytesPerPixel);
        for (std::size_t i = 0; i < std::size_t(count); ++i) out[i * h + y] = indexOf(row + i * std::size_t(bytesPerPixel));
    }
}

// Direct colour: byte-wide channels (24 and 32 bits) take the fast way.
template <typename ValueAt>
void scanDirect(const LoadedBmp& bmp, int x0, int count, int bytesPerPixel, std::uint8_t* out, ValueAt valueAt) {
    const Channels ch = channelsOf(*bmp.surface->format);
    if (ch.bytes) {
        const int rs = ch.c[0].shift, gs = ch.c[1].shift, bs = ch.c[2].shift;
        scanBlock(bmp, x0, count, bytesPerPixel, out, [=](const unsigned char* p) {
            const std::uint32_t v = valueAt(p);
            return indexOfKey((v >> rs & 0xFF) << 16 | (v >> gs & 0xFF) << 8 | (v >> bs & 0xFF));
        });
    } else {
        scanBlock(bmp, x0, count, bytesPerPixel, out, [&](const unsigned char* p) { return indexOfKey(keyOf(ch, valueAt(p))); });
    }
}

}  // namespace

bool checkBmpHeader(const unsigned char* head, std::size_t n, std::uint64_t fileSize, BmpHeaderInfo& info) {
    if (n < 18 || head[0] != 'B' || head[1] != 'M') return false;
    info = BmpHeaderInfo{};
    info.pixelOffset = le32(head + 10);
    info.headerSize = le32(head + 14);
    if (!knownHeaderSize(info.headerSize) || n < 14 + info.headerSize) return false;
    std::uint32_t planes;
    std::int64_t rows;
    if (info.headerSize == kCoreHeader) {
        info.width = le16(head + 18);
        rows = le16(head + 20);
        planes = le16(head + 22);
        info.bitCount = int(le16(head + 24));
        if (info.bitCount != 1 && info.bitCount != 4 && info.bitCount != 8 && info.bitCount != 24) return false;
    } else {
        info.width = std::int32_t(le32(head + 18));
        rows = std::int32_t(le32(head + 22));
        planes = le16(head + 26);
        info.bitCount = int(le16(head + 28));
        info.compression = le32(head + 30);
        if (!depthFitsCompression(info.bitCount, info.compression, info.headerSize)) return false;
    }
    if (planes != 1) return false;
    info.topDown = rows < 0;
    info.height = info.topDown ? -rows : rows;
    const bool compressed = info.compression == kBiRle8 || info.compression == kBiRle4;
    // Compressed rows run bottom-up only; SDL decodes top-down ones wrongly.
    if (compressed && info.topDown) return false;
    if (!pictureSizeAllowed(info.width, info.height)) return false;
    const std::uint64_t masks = info.headerSize == kInfoHeader && info.compression == kBiBitfields ? 12 : 0;
    if (info.pixelOffset < 14 + info.headerSize + masks || info.pixelOffset >= fileSize) return false;
    if (!compressed) {
        const std::uint64_t rowBytes = (std::uint64_t(info.width) * std::uint64_t(info.bitCount) + 31) / 32 * 4;
        if (rowBytes * std::uint64_t(info.height) > fileSize - info.pixelOffset) return false;
    }
    return true;
}

void SurfaceRelease::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

BmpProblem loadBmp(const std::string& path, LoadedBmp& bmp) {
    bmp = LoadedBmp{};
    if (path.find('\0') != std::string::npos) return BmpProblem::NotFound;
    std::FILE* file = std::fopen(resolveIgnoringCase(path).c_str(), "rb");
    if (!file) return errno == ENOENT || errno == ENOTDIR ? BmpProblem::NotFound : BmpProblem::ReadFailed;
    struct stat st;
    unsigned char head[kBmpHeadBytes];
    BmpHeaderInfo info;
    BmpProblem problem = BmpProblem::None;
    if (::fstat(fileno(file), &st) != 0) {
        problem = BmpProblem::ReadFailed;
    } else if (!S_ISREG(st.st_mode)) {
        problem = BmpProblem::NotRegularFile;
    } else {
        const std::size_t n = std::fread(head, 1, sizeof head, file);
        if (n < 2 || head[0] != 'B' || head[1] != 'M') problem = BmpProblem::NotBmp;
        else if (!checkBmpHeader(head, n, std::uint64_t(st.st_size), info)) problem = BmpProblem::BadHeader;
        else if (std::fseek(file, 0, SEEK_SET) != 0) problem = BmpProblem::ReadFailed;
    }
    SDL_RWops* rw = problem == BmpProblem::None ? SDL_RWFromFP(file, SDL_TRUE) : nullptr;
    if (!rw) {
        std::fclose(file);
        return problem == BmpProblem::None ? BmpProblem::ReadFailed : problem;
    }
    bmp.surface.reset(SDL_LoadBMP_RW(rw, 1));
    const SDL_Surface* s = bmp.surface.get();
    if (!s || s->w != info.width || s->h != info.height || !s->pixels) return BmpProblem::Undecodable;
    bmp.width = s->w;
    bmp.height = s->h;
    const SDL_PixelFormat& f = *s->format;
    if (f.BytesPerPixel == 1) {
        if (!f.palette) return BmpProblem::Undecodable;
        bmp.indexOfValue.assign(256, 0);
        for (int i = 0; i < f.palette->ncolors && i < 256; ++i) {
            const SDL_Color c = f.palette->colors[i];
            bmp.indexOfValue[std::size_t(i)] = indexOfKey(std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b);
        }
    } else if (f.BytesPerPixel == 2) {
        // SDL's own 16-bit conversion rounds down; widen the raw values instead.
        const Channels ch = channelsOf(f);
        bmp.indexOfValue.resize(65536);
        for (std::uint32_t v = 0; v < 65536; ++v) bmp.indexOfValue[v] = indexOfKey(keyOf(ch, v));
    } else if (f.BytesPerPixel != 3 && f.BytesPerPixel != 4) {
        return BmpProblem::Undecodable;
    }
    return BmpProblem::None;
}

void indexColumns(const LoadedBmp& bmp, int x0, int count, std::uint8_t* out) {
    const SDL_PixelFormat& f = *bmp.surface->format;
    const std::uint8_t* table = bmp.indexOfValue.data();
    switch (f.BytesPerPixel) {
        case 1:
            scanBlock(bmp, x0, count, 1, out, [table](const unsigned char* p) { return table[*p]; });
            break;
        case 2:
            scanBlock(bmp, x0, count, 2, out, [table](const unsigned char* p) {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return table[v];
            });
            break;
        case 3:
            scanDirect(bmp, x0, count, 3, out, [](const unsigned char* p) {
                return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
            });
            break;
        default:
            scanDirect(bmp, x0, count, 4, out, [](const unsigned char* p) {
                std::uint32_t v;
                std::memcpy(&v, p, 4);
                return v;
            });
            break;
    }
}

const char* describeBmpProblem(BmpProblem p) {
    switch (p) {
        case BmpProblem::None: return "no problem";
        case BmpProblem::NotFound: return "not found";
        case BmpProblem::NotRegularFile: return "not a regular file";
        case BmpProblem::ReadFailed: return "cannot be read";
        case BmpProblem::NotBmp: return "not a bmp picture";
        case BmpProblem::BadHeader: return "a bmp header field is wrong";
        case BmpProblem::Undecodable: return "unsupported bmp layout";
    }
    return "unknown problem";
}

// Placeholder over the SDL surface: direct colour widened from its masks,
// palette pictures through their colour table.
void bmpRowsArgb(const LoadedBmp& bmp, int y0, int count, std::uint32_t* out) {
    const SDL_Surface* s = bmp.surface.get();
    const SDL_PixelFormat& f = *s->format;
    const Channels ch = channelsOf(f);
    const Channel alpha = channelOf(f.Amask);
    for (int y = y0; y < y0 + count; ++y) {
        const auto* row = static_cast<const unsigned char*>(s->pixels) + std::size_t(y) * std::size_t(s->pitch);
        for (int x = 0; x < bmp.width; ++x, ++out) {
            const unsigned char* p = row + std::size_t(x) * f.BytesPerPixel;
            if (f.BytesPerPixel == 1) {
                const SDL_Color c = f.palette->colors[*p < f.palette->ncolors ? *p : 0];
                *out = 0xFF000000u | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
                continue;
            }
            std::uint32_t v = 0;
            std::memcpy(&v, p, f.BytesPerPixel);
            const std::uint32_t a = alpha.mask ? widen((v & alpha.mask) >> alpha.shift, alpha.bits) : 0xFF;
            *out = a << 24 | keyOf(ch, v);
        }
    }
}
