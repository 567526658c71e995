#include "BmpSaving.hpp"

#include <SDL_rwops.h>
#include <SDL_surface.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "OrderedPipeline.hpp"
#include "TextWriter.hpp"

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

// SDL's output stream over the text writer: SDL writes a row at a time, and the
// writer's large buffer turns them into few large writes. A failed write stays
// in the writer and fails its close.
TextWriter& writerOf(SDL_RWops* rw) { return *static_cast<TextWriter*>(rw->hidden.unknown.data1); }

Sint64 SDLCALL streamSize(SDL_RWops*) { return -1; }

Sint64 SDLCALL streamSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    TextWriter& w = writerOf(rw);
    if (flushText(w)) return -1;
    const int from = whence == RW_SEEK_SET ? SEEK_SET : whence == RW_SEEK_CUR ? SEEK_CUR : SEEK_END;
    const off_t at = ::lseek(w.fd, off_t(offset), from);
    return at < 0 ? -1 : Sint64(at);
}

std::size_t SDLCALL streamRead(SDL_RWops*, void*, std::size_t, std::size_t) { return 0; }

std::size_t SDLCALL streamWrite(SDL_RWops* rw, const void* data, std::size_t size, std::size_t count) {
    return writeBytes(writerOf(rw), static_cast<const char*>(data), size * count) ? 0 : count;
}

int SDLCALL streamClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

SDL_RWops* writerStream(TextWriter& w) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->size = streamSize;
    rw->seek = streamSeek;
    rw->read = streamRead;
    rw->write = streamWrite;
    rw->close = streamClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &w;
    return rw;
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
    // The file's rows are packed anyway; SDL writes each row's bytes and its padding.
    std::size_t pitch = (std::size_t(width) * 3 + 63) & ~std::size_t(63);
    if (pitch / 64 % 2 == 0) pitch += 64;
    const std::size_t bytes = pitch * std::size_t(height);
    // Mapped with room to start on a large-page boundary; the slack is given back.
    const std::size_t span = bytes + kLargePage;
    void* mapped = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return false;
    auto* base = static_cast<std::uint8_t*>(mapped);
    const std::size_t head = (kLargePage - std::uintptr_t(base) % kLargePage) % kLargePage;
    if (head) ::munmap(base, head);
    const std::size_t kept = (bytes + 4095) & ~std::size_t(4095);
    if (span - head > kept) ::munmap(base + head + kept, span - head - kept);
    ::madvise(base + head, kept, MADV_HUGEPAGE);
    bitmap.pixels = std::unique_ptr<std::uint8_t[], PixelMemory>(base + head, PixelMemory{kept});
    // Whitened in bands on several threads: the first touch of each page, where the
    // system clears it, costs as much as the fill itself.
    const std::size_t bands = (bytes + kLargePage - 1) / kLargePage;
    std::uint8_t* const pixels = bitmap.pixels.get();
    runOrdered(
        bands, bands > 1 ? pipelineWorkers(6) : 0, std::min<std::size_t>(bands, 8),
        [&](std::size_t k, std::size_t) {
            const std::size_t from = k * kLargePage;
            std::memset(pixels + from, 0xFF, std::min(kLargePage, bytes - from));
        },
        [](std::size_t, std::size_t) { return true; });
    bitmap.width = width;
    bitmap.height = height;
    bitmap.pitch = pitch;
    return true;
}

bool saveBmpReplacing(Bitmap24& bitmap, const std::string& path) {
    if (!bitmap.pixels) return false;
    // SDL writes the row size it is given into the header; give it the file's.
    const std::size_t packed = (std::size_t(bitmap.width) * 3 + 3) & ~std::size_t(3);
    if (bitmap.pitch != packed) {
        std::uint8_t* p = bitmap.pixels.get();
        for (std::size_t y = 1; y < std::size_t(bitmap.height); ++y) std::memmove(p + y * packed, p + y * bitmap.pitch, packed);
        bitmap.pitch = packed;
    }
    // BGR24 is the layout SDL writes out directly, without a converted copy.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(bitmap.pixels.get(), bitmap.width, bitmap.height, 24,
                                                              int(bitmap.pitch), SDL_PIXELFORMAT_BGR24);
    if (!surface) return false;
    // The temporary beside the target and the rename come from the text writer's safe replace.
    TextWriter target;
    bool ok = createText(target, path, WriteMode::ReplaceSafely) == 0;
    if (ok) {
        SDL_RWops* rw = writerStream(target);
        ok = rw && SDL_SaveBMP_RW(surface, rw, 1) == 0;
    }
    SDL_FreeSurface(surface);
    if (!ok) {
        abandonText(target);
        return false;
    }
    return closeText(target) == 0;
}
