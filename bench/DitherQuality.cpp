// dither_quality ORIGINAL.bmp RESULT.bmp
// How far a picture reduced to few colours looks from its original: both are
// blurred in linear light (a Gaussian of sigma 1 pixel, about what the eye
// averages at a normal viewing distance, so that the dither's pattern blends
// as it does on screen), and the mean CIEDE2000 difference of the blurred
// pictures is printed. Both files are 24-bit uncompressed BMPs of one size.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Each file is decoded into linear-light floats and blurred in place, then each pair of pixels is
// turned into Lab and the differences are averaged into one number on stdout. The floats stay
// linear until after the blur, and Lab is computed per pixel rather than stored. One index walks
// both buffers, so both reads must succeed and the sizes must match before that loop. Exit status
// is 2 for wrong usage and 1 for an unreadable or mismatched picture.
struct Picture {
    long width = 0, height = 0;
    std::vector<float> linear;  // R, G, B per pixel, top row first
};

// Little-endian number of n bytes, at most 4, built from the highest byte down: 36 00 00 00 (hex)
// gives 54. The caller must make sure that at + n lies within b.
std::uint32_t le(const std::vector<unsigned char>& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k) v = v << 8 | b[at + std::size_t(k)];
    return v;
}

double linearOf(double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); }

bool readBmp24(const char* path, Picture& p) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size test comes first because the header reads after it are unchecked.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || le(b, 28, 2) != 24 || le(b, 30, 4) != 0) {
        std::fprintf(stderr, "%s: not a 24-bit uncompressed BMP\n", path);
        return false;
    }
    const std::size_t offset = le(b, 10, 4);
    p.width = long(le(b, 18, 4));
    // The sign carries the row order: a stored FFFFFFFE becomes -2, two rows stored top row first.
    const std::int32_t h = std::int32_t(le(b, 22, 4));
    p.height = h < 0 ? -long(h) : long(h);
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and takes 16.
    const std::size_t pitch = (std::size_t(p.width) * 3 + 3) & ~std::size_t(3);
    if (p.width <= 0 || p.height <= 0 || offset + pitch * std::size_t(p.height) > b.size()) {
        std::fprintf(stderr, "%s: truncated\n", path);
        return false;
    }
    // A sample has only 256 possible values, so the power function runs once per value instead of
    // once per sample.
    std::array<float, 256> lin{};
    for (int i = 0; i < 256; ++i) lin[std::size_t(i)] = float(linearOf(i / 255.0));
    p.linear.resize(std::size_t(p.width * p.height) * 3);
    for (long y = 0; y < p.height; ++y) {
        // In a bottom-up file of height 4, picture row 0 is stored row 3.
        const unsigned char* row = &b[offset + pitch * std::size_t(h < 0 ? y : p.height - 1 - y)];
        float* out = &p.linear[std::size_t(y * p.width) * 3];
        for (long x = 0; x < p.width; ++x)
            for (int c = 0; c < 3; ++c) out[x * 3 + c] = lin[row[x * 3 + 2 - c]];
    }
    return true;
}

// Separable Gaussian, sigma 1, radius 3; the edge pixel repeated beyond the border.
void blur(Picture& p) {
    std::array<float, 7> k{};
    float sum = 0;
    for (int i = -3; i <= 3; ++i) sum += k[std::size_t(i + 3)] = float(std::exp(-i * i / 2.0));
    // Weights that sum to 1 leave flat areas unchanged; the centre one becomes about 0.399.
    for (float& v : k) v /= sum;
    std::vector<float> tmp(p.linear.size());
    // The two strides let one loop run along rows or columns. from and to must be different
    // buffers, since later pixels still need the unblurred neighbours.
    auto pass = [&](const std::vector<float>& from, std::vector<float>& to, long along, long across, long stepAlong,
                    long stepAcross) {
        for (long j = 0; j < across; ++j)
            for (long i = 0; i < along; ++i)
                for (int c = 0; c < 3; ++c) {
                    float v = 0;
                    for (int d = -3; d <= 3; ++d) {
                        const long at = std::clamp(i + d, 0L, along - 1);
                        v += k[std::size_t(d + 3)] * from[std::size_t((at * stepAlong + j * stepAcross) * 3 + c)];
                    }
                    to[std::size_t((i * stepAlong + j * stepAcross) * 3 + c)] = v;
                }
    };
    pass(p.linear, tmp, p.width, p.height, 1, p.width);
    pass(tmp, p.linear, p.height, p.width, p.width, 1);
}

struct Lab {
    double l, a, b;
};

// Dividing by the white point brings RGB 1, 1, 1 to x, y and z of about 1, hence L 100 with a and
// b near 0.
Lab labOf(const float* rgb) {
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    // The straight piece for dark values meets the cube root at 216/24389, where both give 6/29.
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    const double fx = f(x), fy = f(y), fz = f(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double ciede2000(const Lab& p, const Lab& q) {
    constexpr double kPi = 3.14159265358979323846;
    const double deg = kPi / 180;
    auto seventh = [](double v) { return v * v * v * v * v * v * v; };
    const double p25 = seventh(25.0);
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b), cm = (c1 + c2) / 2;
    // Stretches a for weak colours: g nears 0.5 at grey, is about 0.146 at mean chroma 25 and
    // fades to 0 beyond.
    const double g = 0.5 * (1 - std::sqrt(seventh(cm) / (seventh(cm) + p25)));
    const double a1 = p.a * (1 + g), a2 = q.a * (1 + g);
    const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    auto hue = [&](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        const double h = std::atan2(b, a) / deg;
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    const double dl = q.l - p.l, dc = c2p - c1p;
    double dh = 0;
    if (c1p * c2p != 0) {
        dh = h2 - h1;
        // Takes the short way round the hue circle: from 10 to 350 is -20, not 340.
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(dh / 2 * deg);
    const double lm = (p.l + q.l) / 2, cpm = (c1p + c2p) / 2;
    // If either colour is grey its hue is 0, so the plain sum is already the other one's hue and
    // must not be halved.
    double hm = h1 + h2;
    if (c1p * c2p != 0) {
        // Keeps the mean on the short arc: 350 and 30 sum to 380, become 20 and give 10, not 190.
        if (std::fabs(h1 - h2) > 180) hm += hm < 360 ? 360 : -360;
        hm /= 2;
    }
    const double t = 1 - 0.17 * std::cos((hm - 30) * deg) + 0.24 * std::cos(2 * hm * deg) +
                     0.32 * std::cos((3 * hm + 6) * deg) - 0.20 * std::cos((4 * hm - 63) * deg);
    const double dTheta = 30 * std::exp(-((hm - 275) / 25) * ((hm - 275) / 25));
    const double rc = 2 * std::sqrt(seventh(cpm) / (seventh(cpm) + p25));
    const double sl = 1 + 0.015 * (lm - 50) * (lm - 50) / std::sqrt(20 + (lm - 50) * (lm - 50));
    const double sc = 1 + 0.045 * cpm, sh = 1 + 0.015 * cpm * t;
    // Couples chroma and hue differences, noticeably only for blues, as dTheta peaks at hue 275.
    const double rt = -std::sin(2 * dTheta * deg) * rc;
    const double vl = dl / sl, vc = dc / sc, vh = dH / sh;
    return std::sqrt(vl * vl + vc * vc + vh * vh + rt * vc * vh);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: dither_quality ORIGINAL.bmp RESULT.bmp\n", stderr);
        return 2;
    }
    Picture a, b;
    if (!readBmp24(argv[1], a) || !readBmp24(argv[2], b)) return 1;
    if (a.width != b.width || a.height != b.height) {
        std::fputs("the two pictures differ in size\n", stderr);
        return 1;
    }
    blur(a);
    blur(b);
    double sum = 0;
    const std::size_t n = std::size_t(a.width * a.height);
    for (std::size_t i = 0; i < n; ++i) sum += ciede2000(labOf(&a.linear[i * 3]), labOf(&b.linear[i * 3]));
    // n is not zero here, because readBmp24 refuses empty pictures.
    std::printf("%.3f\n", sum / double(n));
    return 0;
}
