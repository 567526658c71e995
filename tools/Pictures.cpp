// The four pictures of the logo screen, 300 x 280 each, drawn procedurally
// with fixed seeds: a moor at dusk, a fractal, spheres over a chequered floor
// and the palette's colour wheel.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "ArtStyle.hpp"
#include "Artwork.hpp"
#include "Graphics.hpp"

namespace pixelmoor {

using namespace look;

namespace {

// The picture's rectangle on the screen: columns 170 to 469 and rows 110 to 389.
constexpr int kLeft = 170, kTop = 110, kWidth = 300, kHeight = 280;
constexpr double kPi = 3.14159265358979323846;

// Takes coordinates relative to the picture. Calls that go straight to the graphics library, as in
// the wheel, have to add kLeft and kTop themselves.
void plot(int x, int y, int c) { PutPixel(kLeft + x, kTop + y, c); }

// Draws over the outermost pixels, so each picture calls it last; anything plotted afterwards
// would cut into the frame.
void pictureFrame() {
    bevelFrame(kLeft, kTop, kLeft + kWidth - 1, kTop + kHeight - 1, 27, 17);
    SetColor(16);
    Rectangle(kLeft + 1, kTop + 1, kLeft + kWidth - 2, kTop + kHeight - 2);
}

// Smooth 1-D value noise from a hashed lattice.
double lattice(int i, std::uint32_t seed) {
    // Unsigned arithmetic wraps, so a negative i hashes as predictably as a positive one.
    std::uint32_t h = std::uint32_t(i) * 0x9E3779B1u ^ seed * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    // The low 16 bits become a value from 0 to 1, both ends included.
    return (h & 0xFFFF) / 65535.0;
}

double noise1(double x, std::uint32_t seed) {
    const int i = int(std::floor(x));
    // The weight t has zero slope at both ends, which hides creases at the lattice points; f =
    // 0.25 gives t = 0.15625. Because i comes from floor, f stays in 0..1 for negative x too.
    const double f = x - i, t = f * f * (3 - 2 * f);
    return lattice(i, seed) * (1 - t) + lattice(i + 1, seed) * t;
}

// Folds two indices into one with prime factors, so neighbouring points get different hashes. The
// sum must fit an int, as it does for the small indices used here.
double lattice2(int i, int j, std::uint32_t seed) { return lattice(i * 7919 + j * 104729, seed); }

// 2-D value noise, a few octaves.
double noise2(double x, double y, std::uint32_t seed) {
    // Weights 1, 0.5 and 0.25 add up to 1.75 in total; dividing by it at the end brings the result
    // back to 0..1.
    double sum = 0, amp = 1, total = 0;
    for (int o = 0; o < 3; ++o) {
        const int i = int(std::floor(x)), j = int(std::floor(y));
        const double fx = x - i, fy = y - j;
        const double tx = fx * fx * (3 - 2 * fx), ty = fy * fy * (3 - 2 * fy);
        const double top = lattice2(i, j, seed) * (1 - tx) + lattice2(i + 1, j, seed) * tx;
        const double bottom = lattice2(i, j + 1, seed) * (1 - tx) + lattice2(i + 1, j + 1, seed) * tx;
        sum += amp * (top * (1 - ty) + bottom * ty);
        total += amp;
        amp *= 0.5;
        x *= 2.1;
        y *= 2.1;
        // A new seed for each octave, so the finer layers are not shrunken copies of the first.
        seed += 101;
    }
    return sum / total;
}

// One-dimensional counterpart of noise2 for skylines, also 0..1. It needs at least one octave, or
// the final division is 0 / 0.
double ridge(double x, std::uint32_t seed, int octaves) {
    double sum = 0, amp = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * noise1(x, seed + 17u * std::uint32_t(o));
        total += amp;
        amp *= 0.5;
        x *= 2.03;
    }
    return sum / total;
}

}  // namespace

void drawMoorPicture() {
    constexpr int kHorizon = 170;
    static constexpr int kSky[] = {deep(0), deepPastel(1), darkPastel(1), darkPastel(4),
                                   darkPastel(6), darkLight(8), pastel(8), pastel(10), pastel(11), light(12)};
    // The sky runs on behind the hills, whose farthest crest is never lower than row 164. The
    // power 1.4 holds the dark colours longer: row 90 is halfway down but only 0.38 along the
    // ramp.
    for (int y = 0; y < kHorizon + 10; ++y)
        for (int x = 0; x < kWidth; ++x)
            plot(x, y, ditherRamp(kSky, 10, std::pow(double(y) / (kHorizon + 10), 1.4), x, y));

    ArtRandom rnd{0x5EED1234u};
    for (int i = 0; i < 90; ++i) {
        // The power crowds the stars towards the top: a random 0.5 lands on row 26 of 80, not 40.
        const int x = int(randomUnit(rnd) * kWidth), y = int(std::pow(randomUnit(rnd), 1.6) * 80);
        plot(x, y, randomUnit(rnd) < 0.2 ? 31 : 27);
    }

    // A striped setting sun.
    constexpr int sx = 196, sy = kHorizon - 18, sr = 30;
    static constexpr int kSun[] = {light(12), pastel(12), bright(12), bright(11), bright(10)};
    for (int y = sy - sr; y <= sy + sr; ++y)
        for (int x = sx - sr; x <= sx + sr; ++x) {
            const double d = std::hypot(x - sx, y - sy);
            if (d > sr) continue;
            const int below = y - (sy - 20);
            // Leaves gaps through which the sky shows, one every 7 rows and each a row thicker
            // than the last: 2 rows at below = 7, 3 at 14, 4 at 21. From 42 on nothing of the sun
            // is drawn.
            if (below > 0 && below % 7 < 1 + below / 7) continue;
            plot(x, y, ditherRamp(kSun, 5, double(y - (sy - sr)) / (2 * sr), x, y));
        }

    // Three ranges of hills, hazier with distance.
    struct Range {
        // The lowest row the crest can have; height is the most it can rise above that, and scale
        // the number of columns per step of the coarsest noise.
        int base;
        double height, scale;
        std::uint32_t seed;
        int colors[2];
    };
    // Ordered from far to near, because each range is filled down to the bottom edge and covers
    // the one before it.
    static constexpr Range kRanges[] = {
        {kHorizon - 6, 38, 55, 11, {darkPastel(2), darkPastel(1)}},
        {kHorizon + 14, 44, 80, 23, {deepPastel(2), deepPastel(3)}},
        {kHorizon + 44, 40, 120, 37, {deep(2), deepPastel(16)}},
    };
    for (const Range& r : kRanges) {
        for (int x = 0; x < kWidth; ++x) {
            const int top = r.base - int(r.height * ridge(x / r.scale, r.seed, 4));
            // The first seven rows below the crest stay in colors[0], which keeps the outline
            // crisp; below them the two colours alternate as a chequerboard.
            for (int y = std::max(top, 0); y < kHeight; ++y)
                plot(x, y, ((x + y) & 1) && y > top + 6 ? r.colors[1] : r.colors[0]);
        }
    }

    // The near moor with heather, lit from the sunset along its edge.
    static constexpr int kMoor[] = {deep(16), deepPastel(15), darkPastel(4), dark(4)};
    for (int x = 0; x < kWidth; ++x) {
        // The stones repeat this formula to find the ground, so a change here has to be made there
        // as well.
        const int top = kHorizon + 62 - int(24 * ridge(x / 90.0, 51, 4));
        for (int y = top; y < kHeight; ++y) {
            const double depth = std::min(1.0, (y - top) / 50.0);
            // Patches are 30 columns by 3 rows at the crest and 10 by 8 from 50 rows down, which
            // suggests perspective. The last factor darkens the distance: 0.55 at the crest, 1 in
            // the foreground.
            const double heather = noise2(x / (10.0 + 20 * (1 - depth)), (y - top) / (3.0 + 5 * depth), 77) * (0.55 + 0.45 * depth);
            int c = ditherRamp(kMoor, 4, heather, x, y);
            if (y == top) c = darkLight(8);
            plot(x, y, c);
        }
    }
    // Standing stones on the rise.
    static constexpr int kStones[][3] = {{58, 16, 30}, {80, 12, 22}, {104, 14, 34}, {238, 10, 18}};
    // Each entry holds the centre column, the width and the height. The foot is sunk 4 rows below
    // the crest at the centre column, so that the stone stands in the moor on sloping ground.
    for (const auto& s : kStones) {
        const int base = kHorizon + 62 - int(24 * ridge(s[0] / 90.0, 51, 4)) + 4;
        for (int y = base - s[2]; y <= base; ++y)
            for (int x = s[0] - s[1] / 2; x <= s[0] + s[1] / 2; ++x) {
                // u runs from -1 to 1 across the stone and v from 0 at the foot to 1 at the tip.
                // Above v = 0.75 an ellipse rounds the corners: at v = 0.875 only |u| up to about
                // 0.87 is kept.
                const double u = double(x - s[0]) / (s[1] / 2.0), v = double(base - y) / s[2];
                if (v > 0.75 && u * u + (v - 0.75) * (v - 0.75) * 16 > 1) continue;
                plot(x, y, x > s[0] + s[1] / 2 - 2 ? darkLight(9) : (u > 0.2 ? 200 : 16));
            }
    }
    // Grass blades in the foreground.
    ArtRandom grass{0xBADA55u};
    for (int i = 0; i < 260; ++i) {
        const int x = int(randomUnit(grass) * kWidth), y = 250 + int(randomUnit(grass) * 30);
        const int h = 3 + int(randomUnit(grass) * 6);
        const int lean = int(randomUnit(grass) * 3) - 1;
        // A leaning blade shifts one column every three rows. Division truncates towards zero, so
        // left and right leans mirror each other. Only the topmost pixel gets the lighter colour.
        for (int k = 0; k < h; ++k) plot(x + (lean * k) / 3, y - k, k > h - 2 ? darkPastel(15) : deep(16));
    }
    pictureFrame();
}

void drawFractalPicture() {
    // The seahorse valley of the Mandelbrot set, coloured by the smoothed
    // escape time along a cycle of the palette's hue rings.
    static constexpr int kCycle[] = {deep(0),    dark(0),   bright(23), bright(22), pastel(21), light(20),
                                     31,         light(12), bright(12), bright(11), bright(10), dark(10),
                                     deep(10),   deep(8),   16,         deepPastel(0)};
    constexpr int kCycleLength = sizeof kCycle / sizeof kCycle[0];
    // span is the width of the view; both axes divide it by kWidth, which keeps the pixels square.
    constexpr double cx = -0.7436439, cy = 0.1318259, span = 0.0045;
    constexpr int kMaxIterations = 600;
    for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px) {
            const double x0 = cx + (px - kWidth / 2.0) * span / kWidth;
            const double y0 = cy + (py - kHeight / 2.0) * span / kWidth;
            double x = 0, y = 0, x2 = 0, y2 = 0;
            int n = 0;
            // The limit is radius 16, not the 2 that would prove escape, because the smoothing
            // below is more accurate for large values.
            while (x2 + y2 <= 256 && n < kMaxIterations) {
                // y must be updated before x, as it needs the old x; x then uses the squares still
                // held from the previous step.
                y = 2 * x * y + y0;
                x = x2 - y2 + x0;
                x2 = x * x;
                y2 = y * y;
                ++n;
            }
            if (n == kMaxIterations) {
                plot(px, py, 16);
                continue;
            }
            // Removes the steps between iteration counts: leaving at a squared radius of 256 gives
            // n - 1, at 65536 gives n - 2. The loop's exit condition keeps both logarithms
            // defined.
            const double smooth = n + 1 - std::log2(std::log2(x2 + y2) / 2);
            // The logarithm widens the colour bands as counts grow. Clamping to 1 keeps t from
            // going negative, which would index before the table.
            const double t = std::fmod(std::log(std::max(smooth, 1.0)) * 9.0, double(kCycleLength));
            const int i = int(t);
            // The cycle closes on itself: t = 15.25 mixes the last colour with a quarter of the
            // first.
            const int pair[] = {kCycle[i], kCycle[(i + 1) % kCycleLength]};
            plot(px, py, ditherRamp(pair, 2, t - i, px, py));
        }
    pictureFrame();
}

namespace {

struct Vec {
    double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The vector must not have zero length.
Vec unit(Vec a) { return a * (1 / std::sqrt(dot(a, a))); }

struct Sphere {
    Vec centre;
    double radius;
    int hue;  // -1: a mirror
};

// Each centre's y equals its radius, so the spheres rest on the floor at y = 0.
constexpr Sphere kSpheres[] = {
    {{-1.35, 0.65, 0.6}, 0.65, 8},
    {{0.15, 0.9, 1.4}, 0.9, -1},
    {{1.45, 0.5, 0.1}, 0.5, 16},
    {{0.55, 0.32, -0.9}, 0.32, 22},
};

// Points from the scene towards the light, which is a direction without a position.
const Vec kLight = unit({-0.6, 1.0, -0.5});

// Distance along dir to the nearer intersection, or -1 for a miss. dir must have unit length,
// since the quadratic's leading term is taken as 1. From 5 away, straight at a radius of 1: b =
// -5, c = 24, disc = 1, t = 4.
double hitSphere(const Sphere& s, Vec origin, Vec dir) {
    const Vec oc = origin - s.centre;
    const double b = dot(oc, dir), c = dot(oc, oc) - s.radius * s.radius;
    const double disc = b * b - c;
    if (disc < 0) return -1;
    const double t = -b - std::sqrt(disc);
    // The small threshold stops a shadow or mirror ray from hitting the surface it starts on.
    return t > 1e-4 ? t : -1;
}

// Returns -1 when nothing is hit; tHit is then 1e9, so callers must test the index.
int nearestSphere(Vec origin, Vec dir, double& tHit) {
    int best = -1;
    tHit = 1e9;
    for (int i = 0; i < int(std::size(kSpheres)); ++i) {
        const double t = hitSphere(kSpheres[i], origin, dir);
        if (t > 0 && t < tHit) tHit = t, best = i;
    }
    return best;
}

bool inShadow(Vec p) {
    double t;
    return nearestSphere(p, kLight, t) >= 0;
}

// Colour of what a ray sees, as a ramp position: ramp chooses the palette ramp
// (0 floor light, 1 floor dark, 2 sky, else a sphere hue + 3) and value 0..1.
struct Seen {
    int ramp;
    double value;
    double haze = 0;  // 0..1: how far the far floor has faded into the sky
};

// Picks the nearer of sphere and floor, else the sky. A mirror follows the reflected ray and
// passes on what it sees, including its ramp and haze; depth bounds that recursion.
Seen trace(Vec origin, Vec dir, int depth) {
    double t;
    const int s = nearestSphere(origin, dir, t);
    // Only rays that clearly descend can meet the floor; the margin avoids dividing by almost
    // zero.
    const double tFloor = dir.y < -1e-6 ? -origin.y / dir.y : -1;
    if (s >= 0 && (tFloor < 0 || t < tFloor)) {
        const Vec p = origin + dir * t;
        const Vec n = unit(p - kSpheres[s].centre);
        if (kSpheres[s].hue < 0 && depth < 3) {
            const Vec r = dir - n * (2 * dot(dir, n));
            Seen seen = trace(p, r, depth + 1);
            seen.value = std::min(1.0, seen.value * 0.9 + 0.05);
            return seen;
        }
        const double diffuse = std::max(0.0, dot(n, kLight)) * (inShadow(p) ? 0.2 : 1.0);
        const Vec h = unit(kLight - dir);
        const double specular = std::pow(std::max(0.0, dot(n, h)), 40);
        // Ambient, diffuse and highlight can add up to 1.4, hence the limit.
        return {3 + std::max(kSpheres[s].hue, 0), std::min(1.0, 0.12 + 0.68 * diffuse + 0.6 * specular)};
    }
    if (tFloor > 0) {
        const Vec p = origin + dir * tFloor;
        // floor keeps the squares next to the axes at normal size, where truncation would double
        // them. Comparing with 0 also works for negative sums, whose odd remainder is -1.
        const bool lightSquare = (int(std::floor(p.x)) + int(std::floor(p.z))) % 2 == 0;
        return {lightSquare ? 0 : 1, inShadow(p) ? 0.35 : 0.9, std::min(0.85, 1 - std::exp(-tFloor * 0.02))};
    }
    // Brightest at the horizon, falling to 0 once dir.y reaches 0.2.
    return {2, std::clamp(1.0 - dir.y * 5.0, 0.0, 1.0)};
}

}  // namespace

void drawSpheresPicture() {
    static constexpr int kFloorLight[] = {16, 20, 23, 26, 29, 30};
    static constexpr int kFloorDark[] = {16, deep(0), dark(0), darkPastel(0), pastel(0), light(0)};
    static constexpr int kSkyRamp[] = {dark(23), dark(22), bright(22), pastel(22), light(22), light(21)};
    const Vec eye{0, 2.3, -5.0};
    const Vec forward = unit(Vec{0, 0.4, 0.6} - eye);
    const Vec right = unit({forward.z, 0, -forward.x});
    // The cross product of forward and right, shortened because right.y is 0. The view must not be
    // vertical, or right would have no length.
    const Vec up{forward.y * right.z, forward.z * right.x - forward.x * right.z, -forward.y * right.x};
    for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px) {
            const double u = (px - kWidth / 2.0) / kWidth * 1.3;
            const double v = (kHeight / 2.0 - py) / kWidth * 1.3;
            const Seen seen = trace(eye, unit(forward + right * u + up * v), 0);
            int c;
            static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
            // Ordered dithering of the haze: at 0.33 five of each 16 pixels take the horizon
            // colour. Sky and directly seen spheres have haze 0 and never pass.
            if (seen.haze > (kBayer[py & 3][px & 3] + 0.5) / 16.0) c = kSkyRamp[5];
            else if (seen.ramp == 0) c = ditherRamp(kFloorLight, 6, seen.value, px, py);
            else if (seen.ramp == 1) c = ditherRamp(kFloorDark, 6, seen.value, px, py);
            else if (seen.ramp == 2) c = ditherRamp(kSkyRamp, 6, seen.value, px, py);
            else {
                const int hue = seen.ramp - 3;
                const int ramp[] = {16, deep(hue), dark(hue), bright(hue), pastel(hue), light(hue), 31};
                c = ditherRamp(ramp, 7, seen.value, px, py);
            }
            plot(px, py, c);
        }
    pictureFrame();
}

void drawWheelPicture() {
    // Background: a dark vignette.
    static constexpr int kGround[] = {deepPastel(0), deep(0), 16};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double d = std::hypot(x - 150.0, y - 120.0) / 200.0;
            plot(x, y, ditherRamp(kGround, 3, d, x, y));
        }
    // The nine rings of the palette as a wheel of 24 hues: the lattice of
    // circles and spokes is drawn first, then every cell is flood-filled.
    constexpr int cx = kLeft + 150, cy = kTop + 121;
    // Ten radii bound nine rings, from the outside in. kRingStart has the first palette index of
    // each ring in the same order.
    static constexpr int kRadii[] = {114, 103, 92, 81, 70, 59, 48, 39, 30, 21};
    static constexpr int kRingStart[] = {80, 56, 32, 152, 128, 104, 224, 200, 176};
    constexpr int kLine = 16;
    SetColor(kLine);
    SetFillStyle(kSolidFill, 17);
    PieSlice(cx + 3, cy + 4, 0, 360, kRadii[0] + 1);  // a soft shadow
    // Besides hiding most of the shadow, this disc covers the dithered ground, whose pixels of
    // index 16 would otherwise stop the flood fills.
    PieSlice(cx, cy, 0, 360, kRadii[0]);
    for (int r : kRadii) Circle(cx, cy, r);
    for (int k = 0; k < 24; ++k) {
        // Spokes lie half a step before the cell centres, and -90 puts hue 0 at the top: its cell
        // spans -97.5 to -82.5 degrees.
        const double a = (k * 15.0 - 7.5 - 90) * kPi / 180;
        Line(cx + int(std::lround(kRadii[9] * std::cos(a))), cy + int(std::lround(kRadii[9] * std::sin(a))),
             cx + int(std::lround(kRadii[0] * std::cos(a))), cy + int(std::lround(kRadii[0] * std::sin(a))));
    }
    for (int ring = 0; ring < 9; ++ring) {
        const double mid = (kRadii[ring] + kRadii[ring + 1]) / 2.0;
        for (int k = 0; k < 24; ++k) {
            const double a = (k * 15.0 - 90) * kPi / 180;
            SetFillStyle(kSolidFill, kRingStart[ring] + k);
            // The seed is the middle of the cell, clear of the lines. A gap in the lattice would
            // let the colour run into the neighbours.
            FloodFill(cx + int(std::lround(mid * std::cos(a))), cy + int(std::lround(mid * std::sin(a))), kLine);
        }
    }
    // The grey ramp in the middle.
    const int hub = kRadii[9] - 1;
    // The angle is mapped to 0..16 and clamped to 15, since pointing exactly left gives 16. The
    // hub ends one pixel inside the innermost circle, leaving its outline intact.
    for (int y = -hub; y <= hub; ++y)
        for (int x = -hub; x <= hub; ++x)
            if (x * x + y * y <= hub * hub)
                PutPixel(cx + x, cy + y, 16 + std::clamp(int((std::atan2(y, x) / kPi + 1) * 8), 0, 15));

    // The sixteen basic colours and the sixteen greys.
    for (int i = 0; i < 16; ++i) {
        // Boxes 15 wide with gaps of 2 span columns 15 to 284, leaving equal margins on both
        // sides.
        const int x = kLeft + 15 + 17 * i;
        SetFillStyle(kSolidFill, i);
        SetColor(kLine);
        Bar3D(x, kTop + 243, x + 14, kTop + 255, 0, true);
        SetFillStyle(kSolidFill, 16 + i);
        Bar3D(x, kTop + 259, x + 14, kTop + 271, 0, true);
    }
    pictureFrame();
}

}  // namespace pixelmoor
