// make_window_icon ICON_PNG OUTPUT_CPP
// Turns the desktop entry's icon into a C++ source of its RGBA pixels, so that
// the paint program gives its window the same picture without an image library
// of its own at run time.
#include <cstdio>
#include <string>

#include "ImageLibrary.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: make_window_icon ICON_PNG OUTPUT_CPP\n", stderr);
        return 2;
    }
    pixelmoor::ImagePicture icon;
    std::string why;
    if (!pixelmoor::loadImage(argv[1], icon, why)) {
        std::fprintf(stderr, "make_window_icon: cannot read %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    if (icon.width != icon.height) {
        std::fprintf(stderr, "make_window_icon: %s is not a square picture\n", argv[1]);
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "make_window_icon: cannot create %s\n", argv[2]);
        return 1;
    }
    std::fprintf(out, "// Made by make_window_icon from the desktop entry's icon.\n#include \"WindowIcon.hpp\"\n\nnamespace pixelmoor {\n\n");
    std::fprintf(out, "const int kWindowIconSize = %d;\nconst unsigned char kWindowIconRgba[] = {", icon.width);
    for (int y = 0; y < icon.height; ++y) {
        const std::uint32_t* row = pixelmoor::imageRow(icon, y);
        for (int x = 0; x < icon.width; ++x) {
            const std::uint32_t p = row[x];
            const unsigned rgba[4] = {p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF, p >> 24};
            for (int c = 0; c < 4; ++c) std::fprintf(out, "%s%u,", (x * 4 + c) % 16 == 0 ? "\n    " : " ", rgba[c]);
        }
    }
    std::fprintf(out, "\n};\n\n}  // namespace pixelmoor\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
