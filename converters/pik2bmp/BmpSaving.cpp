#include "BmpSaving.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ColumnTiles.hpp"
#include "OrderedPipeline.hpp"
#include "TextWriter.hpp"

namespace pixelmoor {

namespace {

constexpr std::size_t kWhiteningBand = std::size_t(2) << 20;
constexpr std::size_t kHeaderBytes = 14 + 40;

void putLittle(std::uint8_t* p, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

// File header and a 40-byte info header: bottom-up rows, 24 bits, no compression,
// no resolution, no colour table.
void bmpHeader(std::uint8_t (&h)[kHeaderBytes], int width, int height, std::size_t rowBytes) {
    std::memset(h, 0, sizeof h);
    const std::uint32_t imageBytes = std::uint32_t(rowBytes * std::size_t(height));
    h[0] = 'B';
    h[1] = 'M';
    putLittle(h + 2, std::uint32_t(kHeaderBytes) + imageBytes, 4);
    putLittle(h + 10, std::uint32_t(kHeaderBytes), 4);
    putLittle(h + 14, 40, 4);
    putLittle(h + 18, std::uint32_t(width), 4);
    putLittle(h + 22, std::uint32_t(height), 4);
    putLittle(h + 26, 1, 2);
    putLittle(h + 28, 24, 2);
    putLittle(h + 34, imageBytes, 4);
}

// Writes the iovecs whole, resuming after short writes; 0 or errno.
int writeAll(int fd, iovec* v, int count) {
    while (count > 0) {
        const ssize_t n = ::writev(fd, v, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        std::size_t left = std::size_t(n);
        while (count > 0 && left >= v->iov_len) {
            left -= v->iov_len;
            ++v;
            --count;
        }
        if (count > 0) {
            v->iov_base = static_cast<char*>(v->iov_base) + left;
            v->iov_len -= left;
        }
    }
    return 0;
}

// The rows bottom first, each with its padding, straight from the pixel memory:
// the bytes between a row's pixels and the file's row size are zeroed in place
// (nothing paints there), so every row is one piece of a gathered write.
int writeRows(int fd, Bitmap24& bitmap, std::size_t rowBytes) {
    std::uint8_t* const pixels = bitmap.pixels.get();
    const std::size_t used = std::size_t(bitmap.width) * 3;
    constexpr int kBatch = 512;
    iovec v[kBatch];
    int n = 0;
    for (int y = bitmap.height - 1; y >= 0; --y) {
        std::uint8_t* row = pixels + std::size_t(y) * bitmap.pitch;
        std::memset(row + used, 0, rowBytes - used);
        v[n++] = iovec{row, rowBytes};
        if (n == kBatch || y == 0) {
            if (int e = writeAll(fd, v, n)) return e;
            n = 0;
        }
    }
    return 0;
}

// Whitened in bands on several threads: the first touch of each page, where the
// system clears it, costs as much as the fill itself.
void fillInBands(std::uint8_t* pixels, std::size_t bytes, std::uint8_t value) {
    const std::size_t bands = (bytes + kWhiteningBand - 1) / kWhiteningBand;
    runOrdered(
        bands, bands > 1 ? pipelineWorkers(6) : 0, std::min<std::size_t>(bands, 8),
        [&](std::size_t k, std::size_t) {
            const std::size_t from = k * kWhiteningBand;
            std::memset(pixels + from, value, std::min(kWhiteningBand, bytes - from));
        },
        [](std::size_t, std::size_t) { return true; });
}

// Small pages: large ones spared a TLB miss per record, but where memory is
// fragmented the system compacts it first, which cost more than they saved.
// Mapped apart, so that the memory goes back to the system when released.
bool mapPixels(std::unique_ptr<std::uint8_t[], PixelMemory>& pixels, std::size_t bytes) {
    void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return false;
    pixels = std::unique_ptr<std::uint8_t[], PixelMemory>(static_cast<std::uint8_t*>(mapped), PixelMemory{bytes});
    return true;
}

// Rows an odd number of cache lines apart, so that a column's pixels spread over
// all cache sets; the file's rows are written from the rows as they lie.
std::size_t bitmapPitch(int width) {
    std::size_t pitch = (std::size_t(width) * 3 + 63) & ~std::size_t(63);
    if (pitch / 64 % 2 == 0) pitch += 64;
    return pitch;
}

// A plane is coloured in bands of rows: each band's indices gathered row by row
// from the columns by tiles, then each row coloured in one pass.
constexpr int kBandRows = 64;

// A palette colour's file bytes (blue, green, red) in the low three bytes of a word.
using PackedColours = std::uint32_t[256];

// Four pixels' 12 bytes go out as two stores, not 4 x 3: the stores, not the
// lookups, bound this loop.
void colourRow(const std::uint8_t* indices, int width, std::uint8_t* out, const PackedColours& bgr) {
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 4 <= width; x += 4, out += 12) {
            const std::uint64_t c2 = bgr[indices[x + 2]];
            const std::uint64_t low = bgr[indices[x]] | std::uint64_t(bgr[indices[x + 1]]) << 24 | c2 << 48;
            const std::uint32_t high = std::uint32_t(c2 >> 16) | bgr[indices[x + 3]] << 8;
            std::memcpy(out, &low, 8);
            std::memcpy(out + 8, &high, 4);
        }
    }
    for (; x < width; ++x, out += 3) {
        const std::uint32_t c = bgr[indices[x]];
        out[0] = std::uint8_t(c);
        out[1] = std::uint8_t(c >> 8);
        out[2] = std::uint8_t(c >> 16);
    }
}

#if defined(__SSE2__)
// out[r * stride + i] = in[i * pitch + r] for r, i < 16: four rounds of
// interleaving pairs of rows, bytes, then pairs, fours and eights of them.
inline void transpose16(const std::uint8_t* in, std::size_t pitch, std::uint8_t* out, std::size_t stride) {
    __m128i v[16], n[16];
    for (std::size_t j = 0; j < 16; ++j) v[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j * pitch));
    for (int m = 0; m < 8; ++m) {
        n[m] = _mm_unpacklo_epi8(v[2 * m], v[2 * m + 1]);
        n[m + 8] = _mm_unpackhi_epi8(v[2 * m], v[2 * m + 1]);
    }
    for (int m = 0; m < 8; ++m) {
        v[m] = _mm_unpacklo_epi16(n[2 * m], n[2 * m + 1]);
        v[m + 8] = _mm_unpackhi_epi16(n[2 * m], n[2 * m + 1]);
    }
    for (int m = 0; m < 8; ++m) {
        n[m] = _mm_unpacklo_epi32(v[2 * m], v[2 * m + 1]);
        n[m + 8] = _mm_unpackhi_epi32(v[2 * m], v[2 * m + 1]);
    }
    for (int m = 0; m < 8; ++m) {
        v[m] = _mm_unpacklo_epi64(n[2 * m], n[2 * m + 1]);
        v[m + 8] = _mm_unpackhi_epi64(n[2 * m], n[2 * m + 1]);
    }
    // Now v[i] holds the row whose number is i with its four bits reversed.
    for (std::size_t i = 0; i < 16; ++i) {
        const std::size_t r = (i & 1) << 3 | (i & 2) << 1 | (i & 4) >> 1 | (i & 8) >> 3;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + r * stride), v[i]);
    }
}
#endif

struct BandColouring {
    const IndexPlane& plane;
    std::size_t bands;
    std::size_t slots;
    std::unique_ptr<std::uint8_t[]> indices;  // a band's indices per slot; null without the memory
    PackedColours bgr;

    explicit BandColouring(const IndexPlane& p)
        : plane(p),
          bands((std::size_t(p.height) + kBandRows - 1) / kBandRows),
          slots(std::min(bands, slotsFor(p.width))),
          indices(new (std::nothrow) std::uint8_t[slots * bandBytes()]) {
        const std::array<Rgb, 256>& colors = paintColors();
        for (std::size_t i = 0; i < 256; ++i) {
            bgr[i] = std::uint32_t(colors[i].b) | std::uint32_t(colors[i].g) << 8 | std::uint32_t(colors[i].r) << 16;
        }
    }
    // A slot holds a band's indices and, when saving, its file rows: about 4
    // bytes a pixel. Up to 8 keep the threads busy; fewer where they would
    // hold more than 16 MiB.
    static std::size_t slotsFor(int width) {
        const std::size_t perSlot = std::size_t(width) * 4 * kBandRows;
        return std::clamp<std::size_t>((std::size_t(16) << 20) / perSlot, 2, 8);
    }
    std::size_t bandBytes() const { return std::size_t(plane.width) * kBandRows; }
    // Threads pay only where there are several bands to colour.
    int workers() const { return bands >= 4 ? pipelineWorkers(6) : 0; }
    int rowsOf(std::size_t k) const { return std::min(kBandRows, plane.height - int(k) * kBandRows); }

    // Band k's indices (rows k * kBandRows on, top first), width bytes a row.
    const std::uint8_t* indicesOf(std::size_t k, std::size_t slot) {
        std::uint8_t* const out = indices.get() + slot * bandBytes();
        const std::uint8_t* const columns = plane.indices.get();
        const std::size_t h = std::size_t(plane.height);
#if defined(__SSE2__)
        const int rows = rowsOf(k);
        const std::size_t width = std::size_t(plane.width), y0 = k * kBandRows;
        if (rows % 16 == 0 && width >= 16) {
            // Blocks of 16 columns, each down the band; the last few columns alone.
            std::size_t x = 0;
            for (; x + 16 <= width; x += 16)
                for (int r = 0; r < rows; r += 16)
                    transpose16(columns + x * h + y0 + std::size_t(r), h, out + std::size_t(r) * width + x, width);
            for (; x < width; ++x)
                for (int r = 0; r < rows; ++r) out[std::size_t(r) * width + x] = columns[x * h + y0 + std::size_t(r)];
            return out;
        }
#endif
        walkColumnTiles(
            plane.width, int(k) * kBandRows, rowsOf(k), out, [&](int x) { return columns + std::size_t(x) * h; },
            [](const std::uint8_t* column, int y, int) { return column[y]; });
        return out;
    }
};

// Makes the file at path from the header and what writeRows writes to its
// descriptor, replacing an older file only once it is complete.
template <typename WriteRows>
int saveBmpWith(int width, int height, const std::string& path, WriteMode mode, WriteRows writeRows) {
    const std::size_t rowBytes = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    std::uint8_t header[kHeaderBytes];
    bmpHeader(header, width, height, rowBytes);
    // The temporary beside the target and the rename come from the text writer's safe replace.
    TextWriter target;
    int e = createText(target, path, mode);
    if (!e) e = writeBytes(target, reinterpret_cast<const char*>(header), sizeof header);
    if (!e) e = flushText(target);
    if (!e) e = writeRows(target.fd, rowBytes);
    if (e) {
        abandonText(target);
        return e;
    }
    return closeText(target);
}

}  // namespace

void PixelMemory::operator()(std::uint8_t* p) const {
    if (p) ::munmap(p, bytes);
}

bool createWhiteBitmap(Bitmap24& bitmap, int width, int height) {
    bitmap = Bitmap24{};
    const std::size_t pitch = bitmapPitch(width);
    if (width <= 0 || height <= 0 || !mapPixels(bitmap.pixels, pitch * std::size_t(height))) return false;
    fillInBands(bitmap.pixels.get(), pitch * std::size_t(height), 0xFF);
    bitmap.width = width;
    bitmap.height = height;
    bitmap.pitch = pitch;
    return true;
}

bool createWhitePlane(IndexPlane& plane, int width, int height) {
    plane = IndexPlane{};
    const std::size_t bytes = std::size_t(width) * std::size_t(height);
    if (width <= 0 || height <= 0 || !mapPixels(plane.indices, bytes)) return false;
    fillInBands(plane.indices.get(), bytes, kWhiteIndex);
    plane.width = width;
    plane.height = height;
    return true;
}

const std::array<Rgb, 256>& paintColors() {
    static const std::array<Rgb, 256> colors = [] {
        std::array<Rgb, 256> c;
        for (int i = 0; i < 256; ++i) c[std::size_t(i)] = colorOfIndex(i).value_or(displayColor(std::uint8_t(i)));
        return c;
    }();
    return colors;
}

bool bitmapOfPlane(const IndexPlane& plane, Bitmap24& bitmap) {
    bitmap = Bitmap24{};
    const std::size_t pitch = bitmapPitch(plane.width);
    if (!plane.indices || !mapPixels(bitmap.pixels, pitch * std::size_t(plane.height))) return false;
    bitmap.width = plane.width;
    bitmap.height = plane.height;
    bitmap.pitch = pitch;
    std::uint8_t* const pixels = bitmap.pixels.get();
    BandColouring colouring(plane);
    if (!colouring.indices) {
        bitmap = Bitmap24{};
        return false;
    }
    runOrdered(
        colouring.bands, colouring.workers(), colouring.slots,
        [&](std::size_t k, std::size_t slot) {
            const std::uint8_t* rowIndices = colouring.indicesOf(k, slot);
            const int y0 = int(k) * kBandRows;
            for (int y = y0; y < y0 + colouring.rowsOf(k); ++y, rowIndices += plane.width)
                colourRow(rowIndices, plane.width, pixels + std::size_t(y) * pitch, colouring.bgr);
        },
        [](std::size_t, std::size_t) { return true; });
    return true;
}

int saveBmpFile(Bitmap24& bitmap, const std::string& path) {
    if (!bitmap.pixels) return ENOMEM;
    return saveBmpWith(bitmap.width, bitmap.height, path, WriteMode::ReplaceSafely,
                       [&](int fd, std::size_t rowBytes) { return writeRows(fd, bitmap, rowBytes); });
}

int saveBmpFile(const IndexPlane& plane, const std::string& path, WriteMode mode) {
    if (!plane.indices) return ENOMEM;
    return saveBmpWith(plane.width, plane.height, path, mode, [&](int fd, std::size_t rowBytes) {
        // Bands from the bottom, as the file lists rows, each coloured into its slot.
        BandColouring colouring(plane);
        const std::size_t bandFileBytes = rowBytes * kBandRows;
        // Zeroed once: the rows' padding stays zero.
        std::unique_ptr<std::uint8_t[]> rows(new (std::nothrow) std::uint8_t[colouring.slots * bandFileBytes]());
        if (!colouring.indices || !rows) return ENOMEM;
        const std::size_t last = colouring.bands - 1;
        int e = 0;
        runOrdered(
            colouring.bands, colouring.workers(), colouring.slots,
            [&](std::size_t k, std::size_t slot) {
                const std::size_t band = last - k;
                const int count = colouring.rowsOf(band);
                const std::uint8_t* const indices = colouring.indicesOf(band, slot);
                std::uint8_t* out = rows.get() + slot * bandFileBytes;
                for (int r = count - 1; r >= 0; --r, out += rowBytes)
                    colourRow(indices + std::size_t(r) * std::size_t(plane.width), plane.width, out, colouring.bgr);
            },
            [&](std::size_t k, std::size_t slot) {
                iovec v{rows.get() + slot * bandFileBytes, rowBytes * std::size_t(colouring.rowsOf(last - k))};
                e = writeAll(fd, &v, 1);
                return e == 0;
            });
        return e;
    });
}

bool saveBmpReplacing(Bitmap24& bitmap, const std::string& path) { return saveBmpFile(bitmap, path) == 0; }

}  // namespace pixelmoor
