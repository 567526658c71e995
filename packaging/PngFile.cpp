/*
 * Encodes an in-memory picture as PNG by laying an SDL surface over its pixels, adding colours for
 * palette pictures, and handing it to SDL_image.
 */
#include "PngFile.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

bool writePng(const std::string& path, const PngPicture& p) {
    const Uint32 format = p.channels == 1   ? SDL_PIXELFORMAT_INDEX8
                          : p.channels == 3 ? SDL_PIXELFORMAT_RGB24
                                            : SDL_PIXELFORMAT_RGBA32;
    // SDL gets only a pointer and a row length, so the byte count must match exactly: 16 x 16 RGBA
    // needs 1024.
    if (p.width <= 0 || p.height <= 0 || p.pixels.size() != std::size_t(p.width) * std::size_t(p.height) * std::size_t(p.channels))
        return false;
    // The surface borrows the pixels: p must outlive it, and SDL_FreeSurface leaves them alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(p.pixels.data()), p.width, p.height,
                                                        p.channels * 8, p.width * p.channels, format);
    if (!s) return false;
    bool ok = true;
    if (p.channels == 1) {
        SDL_Color colours[256] = {};
        // An incomplete last triple is dropped: 50 bytes give 16 colours.
        const int n = int(std::min<std::size_t>(256, p.palette.size() / 3));
        for (int i = 0; i < n; ++i)
            colours[i] = {p.palette[std::size_t(3 * i)], p.palette[std::size_t(3 * i + 1)], p.palette[std::size_t(3 * i + 2)],
                          Uint8(i == p.transparentIndex ? 0 : 255)};
        ok = SDL_SetPaletteColors(s->format->palette, colours, 0, n) == 0;
    }
    ok = ok && IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) std::fprintf(stderr, "%s: %s\n", path.c_str(), SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
}
