// make_palette_files OUTPUT_FOLDER
// Writes the standard palette for other programs: pixelmoor.gpl (a GIMP
// palette of the 245 colours the converters translate, each named by its
// index) and pixelmoor-palette.png (16 x 16 pixels, index i at column i % 16,
// row i / 16; the display-only indices transparent).
#include <cstdio>
#include <string>

#include "Palette.hpp"
#include "PngFile.hpp"

using namespace pixelmoor;

namespace {

bool writeGimpPalette(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fputs("GIMP Palette\nName: Pixelmoor\nColumns: 16\n#\n", f);
    for (int i = 0; i < 256; ++i)
        if (const auto c = colorOfIndex(i)) std::fprintf(f, "%3d %3d %3d\t%d\n", c->r, c->g, c->b, i);
    const bool written = !std::ferror(f);
    return std::fclose(f) == 0 && written;
}

PngPicture swatch() {
    PngPicture p{16, 16, 4, std::vector<std::uint8_t>(16 * 16 * 4, 0), {}};
    for (int i = 0; i < 256; ++i)
        if (const auto c = colorOfIndex(i)) {
            std::uint8_t* q = &p.pixels[std::size_t(i) * 4];
            q[0] = c->r;
            q[1] = c->g;
            q[2] = c->b;
            q[3] = 255;
        }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_palette_files OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    if (!writeGimpPalette(folder + "/pixelmoor.gpl") || !writePng(folder + "/pixelmoor-palette.png", swatch())) {
        std::fprintf(stderr, "make_palette_files: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
