// make_window_icon ICON_PNG OUTPUT_CPP
// Turns the desktop entry's icon into a C++ source of its RGBA pixels, so that
// the paint program gives its window the same picture without an image library
// of its own at run time.
#include <cstdio>

#include <SDL.h>
#include <SDL_image.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: make_window_icon ICON_PNG OUTPUT_CPP\n", stderr);
        return 2;
    }
    SDL_Surface* loaded = IMG_Load(argv[1]);
    if (loaded == nullptr) {
        std::fprintf(stderr, "make_window_icon: cannot read %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr || rgba->w != rgba->h) {
        std::fprintf(stderr, "make_window_icon: %s is not a square picture\n", argv[1]);
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "make_window_icon: cannot create %s\n", argv[2]);
        return 1;
    }
    std::fprintf(out, "// Made by make_window_icon from the desktop entry's icon.\n#include \"WindowIcon.hpp\"\n\nnamespace pixelmoor {\n\n");
    std::fprintf(out, "const int kWindowIconSize = %d;\nconst unsigned char kWindowIconRgba[] = {", rgba->w);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch;
        for (int i = 0; i < rgba->w * 4; ++i) std::fprintf(out, "%s%u,", i % 16 == 0 ? "\n    " : " ", row[i]);
    }
    std::fprintf(out, "\n};\n\n}  // namespace pixelmoor\n");
    SDL_FreeSurface(rgba);
    return std::fclose(out) == 0 ? 0 : 1;
}
