// make_icon WHEEL_IMAGE OUTPUT_FOLDER [--pam]
// Cuts the program's icon out of the colour-wheel picture of the logo screen
// (image4.PIK, drawn by the artwork generator): the wheel and its shadow on a
// transparent ground, written as pixelmoor-16.png, pixelmoor-48.png and
// pixelmoor-256.png. With --pam it also writes each picture as an uncompressed
// PAM file, for tests of the PNG files.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Palette.hpp"
#include "PngFile.hpp"
#include "RasterFile.hpp"

using namespace pixelmoor;

namespace {

// The wheel's place in the picture (drawWheelPicture in tools/Pictures.cpp):
// centre, radius, and the shadow disc offset by 3, 4 and one pixel larger.
constexpr int kCentreX = 150, kCentreY = 121, kRadius = 114;
constexpr int kShadowX = kCentreX + 3, kShadowY = kCentreY + 4, kShadowRadius = kRadius + 1;
// A 240 x 240 square round the wheel and its shadow: 15 x 16 or 5 x 48.
constexpr int kCut = 240, kCutLeft = 32, kCutTop = 4;

bool insideDisc(int x, int y, int cx, int cy, int r) {
    const double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= (r + 0.5) * (r + 0.5);
}

// The square, RGBA, from the picture's records; false when it cannot be read.
bool cutWheel(const std::string& path, PngPicture& out) {
    out = PngPicture{kCut, kCut, 4, std::vector<std::uint8_t>(std::size_t(kCut) * kCut * 4, 0), {}};
    RasterReader reader;
    if (openRaster(reader, path, kPaintDialect) != 0) return false;
    bool ok = !failed(skipHeader(reader));
    int drawn = 0;
    RasterRecord rec;
    while (ok && !atEnd(reader)) {
        if (failed(readRecord(reader, rec))) {
            ok = false;
            break;
        }
        const bool onWheel = insideDisc(rec.x, rec.y, kCentreX, kCentreY, kRadius) ||
                             insideDisc(rec.x, rec.y, kShadowX, kShadowY, kShadowRadius);
        const int x = rec.x - kCutLeft, y = rec.y - kCutTop;
        if (!onWheel || x < 0 || y < 0 || x >= kCut || y >= kCut) continue;
        const Rgb c = displayColor(std::uint8_t(rec.index));
        std::uint8_t* p = &out.pixels[(std::size_t(y) * kCut + x) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = 255;
        ++drawn;
    }
    closeRaster(reader);
    return ok && drawn > 0;
}

// Each output pixel the average of a factor x factor block, weighted by alpha.
PngPicture shrink(const PngPicture& in, int factor) {
    const int size = in.width / factor;
    PngPicture out{size, size, 4, std::vector<std::uint8_t>(std::size_t(size) * size * 4, 0), {}};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            long sum[4] = {0, 0, 0, 0};
            for (int v = 0; v < factor; ++v)
                for (int u = 0; u < factor; ++u) {
                    const std::uint8_t* p = &in.pixels[(std::size_t(y * factor + v) * in.width + x * factor + u) * 4];
                    for (int k = 0; k < 3; ++k) sum[k] += long(p[k]) * p[3];
                    sum[3] += p[3];
                }
            std::uint8_t* q = &out.pixels[(std::size_t(y) * size + x) * 4];
            if (sum[3] > 0)
                for (int k = 0; k < 3; ++k) q[k] = std::uint8_t((sum[k] + sum[3] / 2) / sum[3]);
            q[3] = std::uint8_t((sum[3] + factor * factor / 2) / (factor * factor));
        }
    return out;
}

// The square in the middle of a transparent picture of `size` pixels.
PngPicture framed(const PngPicture& in, int size) {
    PngPicture out{size, size, 4, std::vector<std::uint8_t>(std::size_t(size) * size * 4, 0), {}};
    const int margin = (size - in.width) / 2;
    for (int y = 0; y < in.height; ++y)
        std::memcpy(&out.pixels[(std::size_t(y + margin) * size + margin) * 4], &in.pixels[std::size_t(y) * in.width * 4],
                    std::size_t(in.width) * 4);
    return out;
}

bool writePam(const std::string& path, const PngPicture& p) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", p.width, p.height);
    const bool written = std::fwrite(p.pixels.data(), 1, p.pixels.size(), f) == p.pixels.size();
    return std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    const bool pam = argc == 4 && std::strcmp(argv[3], "--pam") == 0;
    if (argc != 3 && !pam) {
        std::fputs("usage: make_icon WHEEL_IMAGE OUTPUT_FOLDER [--pam]\n", stderr);
        return 2;
    }
    PngPicture wheel;
    if (!cutWheel(argv[1], wheel)) {
        std::fprintf(stderr, "make_icon: cannot read the wheel picture %s\n", argv[1]);
        return 1;
    }
    const std::string folder = argv[2];
    const struct {
        int size;
        PngPicture picture;
    } icons[] = {{16, shrink(wheel, 15)}, {48, shrink(wheel, 5)}, {256, framed(wheel, 256)}};
    for (const auto& icon : icons) {
        const std::string base = folder + "/pixelmoor-" + std::to_string(icon.size);
        if (!writePng(base + ".png", icon.picture) || (pam && !writePam(base + ".pam", icon.picture))) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", (base + ".png").c_str());
            return 1;
        }
    }
    return 0;
}
