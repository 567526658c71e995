#include "BmpSaving.hpp"

#include <SDL_rwops.h>
#include <SDL_surface.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <unistd.h>

#include "TextWriter.hpp"

bool createWhiteBitmap(Bitmap24& bitmap, int width, int height) {
    bitmap = Bitmap24{};
    if (width <= 0 || height <= 0) return false;
    const std::size_t pitch = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    const std::size_t bytes = pitch * std::size_t(height);
    bitmap.pixels.reset(new (std::nothrow) std::uint8_t[bytes]);
    if (!bitmap.pixels) return false;
    std::memset(bitmap.pixels.get(), 0xFF, bytes);
    bitmap.width = width;
    bitmap.height = height;
    bitmap.pitch = pitch;
    return true;
}

bool saveBmpReplacing(const Bitmap24& bitmap, const std::string& path) {
    if (!bitmap.pixels) return false;
    // BGR24 is the layout SDL writes out directly, without a converted copy.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(bitmap.pixels.get(), bitmap.width, bitmap.height, 24,
                                                              int(bitmap.pitch), SDL_PIXELFORMAT_BGR24);
    if (!surface) return false;
    // The temporary beside the target and the rename come from the text writer's safe replace.
    TextWriter target;
    bool ok = createText(target, path, WriteMode::ReplaceSafely) == 0;
    if (ok) {
        const int fd = ::dup(target.fd);
        std::FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!file && fd >= 0) ::close(fd);
        SDL_RWops* rw = file ? SDL_RWFromFP(file, SDL_TRUE) : nullptr;
        if (!rw && file) std::fclose(file);
        ok = rw && SDL_SaveBMP_RW(surface, rw, 0) == 0;
        if (rw && SDL_RWclose(rw) != 0) ok = false;
    }
    SDL_FreeSurface(surface);
    if (!ok) {
        abandonText(target);
        return false;
    }
    return closeText(target) == 0;
}
