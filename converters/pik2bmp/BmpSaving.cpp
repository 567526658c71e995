#include "BmpSaving.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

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

}  // namespace

void PixelMemory::operator()(std::uint8_t* p) const {
    if (p) ::munmap(p, bytes);
}

bool createWhiteBitmap(Bitmap24& bitmap, int width, int height) {
    bitmap = Bitmap24{};
    if (width <= 0 || height <= 0) return false;
    // Rows an odd number of cache lines apart: records come column by column, and a
    // stride of a power of two times a line would crowd them into a few cache sets.
    // The file's rows are written from the rows as they lie.
    std::size_t pitch = (std::size_t(width) * 3 + 63) & ~std::size_t(63);
    if (pitch / 64 % 2 == 0) pitch += 64;
    const std::size_t bytes = pitch * std::size_t(height);
    // Small pages: large ones spared a TLB miss per record, but where memory is
    // fragmented the system compacts it first, which cost more than they saved.
    void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return false;
    bitmap.pixels = std::unique_ptr<std::uint8_t[], PixelMemory>(static_cast<std::uint8_t*>(mapped), PixelMemory{bytes});
    // Whitened in bands on several threads: the first touch of each page, where the
    // system clears it, costs as much as the fill itself.
    const std::size_t bands = (bytes + kWhiteningBand - 1) / kWhiteningBand;
    std::uint8_t* const pixels = bitmap.pixels.get();
    runOrdered(
        bands, bands > 1 ? pipelineWorkers(6) : 0, std::min<std::size_t>(bands, 8),
        [&](std::size_t k, std::size_t) {
            const std::size_t from = k * kWhiteningBand;
            std::memset(pixels + from, 0xFF, std::min(kWhiteningBand, bytes - from));
        },
        [](std::size_t, std::size_t) { return true; });
    bitmap.width = width;
    bitmap.height = height;
    bitmap.pitch = pitch;
    return true;
}

int saveBmpFile(Bitmap24& bitmap, const std::string& path) {
    if (!bitmap.pixels) return ENOMEM;
    const std::size_t rowBytes = (std::size_t(bitmap.width) * 3 + 3) & ~std::size_t(3);
    std::uint8_t header[kHeaderBytes];
    bmpHeader(header, bitmap.width, bitmap.height, rowBytes);
    // The temporary beside the target and the rename come from the text writer's safe replace.
    TextWriter target;
    int e = createText(target, path, WriteMode::ReplaceSafely);
    if (!e) e = writeBytes(target, reinterpret_cast<const char*>(header), sizeof header);
    if (!e) e = flushText(target);
    if (!e) e = writeRows(target.fd, bitmap, rowBytes);
    if (e) {
        abandonText(target);
        return e;
    }
    return closeText(target);
}

bool saveBmpReplacing(Bitmap24& bitmap, const std::string& path) { return saveBmpFile(bitmap, path) == 0; }

}  // namespace pixelmoor
