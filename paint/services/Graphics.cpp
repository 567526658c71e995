#include "Graphics.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Fonts.hpp"
#include "Runtime.hpp"

using namespace pixelmoor;

namespace {

struct GraphicsState {
    bool ready = false;
    int color = 15;
    int fillColor = 15;
    int font = kDefaultFont;
    int textSize = 1;
    Framebuffer screen{};
    // Work space of FloodFill, allocated with the graphics mode so a fill never
    // allocates: a mark per pixel and a stack of seeds.
    std::unique_ptr<std::uint8_t[]> fillMarks;
    std::unique_ptr<std::uint32_t[]> fillStack;
};

GraphicsState g;

constexpr std::size_t kPixels = std::size_t(kScreenWidth) * kScreenHeight;
constexpr std::size_t kFillStackSize = 2 * kPixels + 8;

// False when nothing is to be drawn or read: after the end, or before the
// graphics mode, which ends the program.
bool requireGraphics() {
    if (programEnded()) return false;
    if (g.ready) return true;
    std::fputs("BGI Error: Graphics not initialized (use InitGraph)\n", stdout);
    std::fflush(stdout);
    haltProgram(1);
    return false;
}

inline bool onScreen(int x, int y) {
    // A negative coordinate turns into a huge unsigned number, so one comparison per axis covers
    // both edges: -1 becomes 4294967295 and fails.
    return unsigned(x) < unsigned(kScreenWidth) && unsigned(y) < unsigned(kScreenHeight);
}

inline void plot(int x, int y, std::uint8_t c) {
    if (onScreen(x, y)) g.screen.pixels[y * kScreenWidth + x] = c;
}

void hline(int x1, int x2, int y, std::uint8_t c) {
    if (y < 0 || y >= kScreenHeight) return;
    if (x1 > x2) std::swap(x1, x2);
    x1 = std::max(x1, 0);
    x2 = std::min(x2, kScreenWidth - 1);
    // True when the run lies wholly beside the screen: -9 to -3 is clipped to 0 to -3. memset must
    // not get that negative length.
    if (x1 > x2) return;
    std::memset(&g.screen.pixels[y * kScreenWidth + x1], c, std::size_t(x2 - x1 + 1));
}

void fillRect(int left, int top, int right, int bottom, std::uint8_t c) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // Rows are clipped here and columns in hline, so a huge rectangle costs at most the screen's
    // height.
    top = std::max(top, 0);
    bottom = std::min(bottom, kScreenHeight - 1);
    for (int y = top; y <= bottom; ++y) hline(left, right, y, c);
}

void drawLine(int x1, int y1, int x2, int y2, std::uint8_t c) {
    if (y1 == y2) return hline(x1, x2, y1, c);
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    // Bresenham's line: err gathers how far the pixels stray from the true line. From (0,0) to
    // (3,1) it starts at 2, and the pixels are (0,0), (1,0), (2,1) and (3,1).
    int err = dx + dy;
    for (;;) {
        plot(x1, y1, c);
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void outline(int left, int top, int right, int bottom, std::uint8_t c) {
    drawLine(left, top, right, top, c);
    drawLine(right, top, right, bottom, c);
    drawLine(right, bottom, left, bottom, c);
    drawLine(left, bottom, left, top, c);
}

// One computed point serves all eight octants by mirroring, so drawCircle walks only until x
// passes y.
void circlePoints(int cx, int cy, int x, int y, std::uint8_t c) {
    plot(cx + x, cy + y, c);
    plot(cx - x, cy + y, c);
    plot(cx + x, cy - y, c);
    plot(cx - x, cy - y, c);
    plot(cx + y, cy + x, c);
    plot(cx - y, cy + x, c);
    plot(cx + y, cy - x, c);
    plot(cx - y, cy - x, c);
}

void drawCircle(int cx, int cy, int r, std::uint8_t c) {
    if (r <= 0) return plot(cx, cy, c);
    // Midpoint circle: the pixels nearest the true circle, one per step of the major axis.
    int x = 0, y = r, d = 1 - r;
    // The sign of d decides whether y stays or steps inward. For r = 2 it starts at -1, the loop
    // gives offsets (0,2) and (1,2), and then x = 2, y = 1 ends it.
    while (x <= y) {
        circlePoints(cx, cy, x, y, c);
        ++x;
        if (d < 0) {
            d += 2 * x + 1;
        } else {
            --y;
            d += 2 * (x - y) + 1;
        }
    }
}

// Stands in front of the pixel bytes in an image buffer; GetImage writes it and PutImage reads the
// size from it.
struct ImageHeader {
    std::uint16_t width;
    std::uint16_t height;
};

}  // namespace

int InstallUserDriver(std::string_view) { return 0; }

void InitGraph(int, int, std::string_view) {
    g.color = 15;
    g.fillColor = 15;
    g.font = kDefaultFont;
    g.textSize = 1;
    std::memset(g.screen.pixels, 0, sizeof g.screen.pixels);
    // Without a display ready is false and no work space is allocated; graphicsReady lets the
    // caller find out.
    g.ready = device().openDisplay();
    if (g.ready) {
        g.fillMarks = std::make_unique<std::uint8_t[]>(kPixels);
        g.fillStack = std::make_unique<std::uint32_t[]>(kFillStackSize);
    }
}

void CloseGraph() {
    if (!g.ready) return;
    device().closeDisplay();
    g.ready = false;
    g.fillMarks.reset();
    g.fillStack.reset();
}

bool graphicsReady() { return g.ready; }

void ClearDevice() {
    if (!requireGraphics()) return;
    std::memset(g.screen.pixels, 0, sizeof g.screen.pixels);
}

void SetColor(int color) {
    if (!requireGraphics()) return;
    g.color = color & 0xFF;
}

int GetColor() {
    if (!requireGraphics()) return 0;
    return g.color;
}

void SetFillStyle(int, int color) {
    if (!requireGraphics()) return;
    g.fillColor = color & 0xFF;
}

void Bar(int left, int top, int right, int bottom) {
    if (!requireGraphics()) return;
    fillRect(left, top, right, bottom, std::uint8_t(g.fillColor));
}

void Bar3D(int left, int top, int right, int bottom, int, bool) {
    if (!requireGraphics()) return;
    fillRect(left, top, right, bottom, std::uint8_t(g.fillColor));
    outline(left, top, right, bottom, std::uint8_t(g.color));
}

void Rectangle(int left, int top, int right, int bottom) {
    if (!requireGraphics()) return;
    outline(left, top, right, bottom, std::uint8_t(g.color));
}

void Line(int x1, int y1, int x2, int y2) {
    if (!requireGraphics()) return;
    drawLine(x1, y1, x2, y2, std::uint8_t(g.color));
}

void Circle(int x, int y, int radius) {
    if (!requireGraphics()) return;
    drawCircle(x, y, radius, std::uint8_t(g.color));
}

void PieSlice(int cx, int cy, int, int, int r) {
    if (!requireGraphics()) return;
    // Only full discs are used: fill every pixel within the circle, then outline it.
    if (r < 0) r = -r;
    const long limit = long(r) * r + r;
    // Only rows on the screen, each half width from the square root: a huge
    // radius from a drawing file costs no more than the screen's height.
    const long top = std::max(-long(r), -long(cy)), bottom = std::min(long(r), long(kScreenHeight - 1) - cy);
    // Each row's half width starts from the row before's, a step or two away (at
    // most 2r steps in all); past a screen's width, from the square root.
    const bool stepwise = r <= kScreenWidth;
    long dx = 0;
    for (long dy = top; dy <= bottom; ++dy) {
        const long room = limit - dy * dy;  // the widest row has dx * dx <= room
        if (!stepwise || dy == top) dx = std::min(long(r), long(std::sqrt(double(room))));
        while (dx > 0 && dx * dx > room) --dx;
        while (dx < r && (dx + 1) * (dx + 1) <= room) ++dx;
        hline(cx - int(dx), cx + int(dx), cy + int(dy), std::uint8_t(g.fillColor));
    }
    // Every outline pixel (x * x + y * y <= r * r + r) lies in the disc, so in the
    // fill's colour the outline changes nothing (the brush draws so).
    if (std::uint8_t(g.color) != std::uint8_t(g.fillColor)) drawCircle(cx, cy, r, std::uint8_t(g.color));
}

namespace {

// Four-connected scanline fill from one seed; open(i) tells a pixel still to fill,
// done(row, lx, rx) records a filled run.
template <typename Open, typename Done>
void scanlineFill(std::uint32_t first, std::uint8_t fill, Open open, Done done) {
    std::uint8_t* px = g.screen.pixels;
    std::uint32_t* stack = g.fillStack.get();
    std::size_t top = 0;
    stack[top++] = first;
    while (top > 0) {
        const std::uint32_t seed = stack[--top];
        if (!open(int(seed))) continue;
        const int sy = int(seed) / kScreenWidth;
        const int row = sy * kScreenWidth;
        int lx = int(seed) - row, rx = lx;
        while (lx > 0 && open(row + lx - 1)) --lx;
        while (rx < kScreenWidth - 1 && open(row + rx + 1)) ++rx;
        std::memset(px + row + lx, fill, std::size_t(rx - lx + 1));
        done(row, lx, rx);
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= kScreenHeight) continue;
            const int nrow = ny * kScreenWidth;
            bool inRun = false;
            for (int cx = lx; cx <= rx; ++cx) {
                const bool o = open(nrow + cx);
                if (o && !inRun && top < kFillStackSize) stack[top++] = std::uint32_t(nrow + cx);
                inRun = o;
            }
        }
    }
}

// True when no pixel of the rectangle has colour c.
bool colourAbsent(int left, int top, int right, int bottom, std::uint8_t c) {
    left = std::max(left, 0);
    right = std::min(right, kScreenWidth - 1);
    top = std::max(top, 0);
    bottom = std::min(bottom, kScreenHeight - 1);
    for (int y = top; y <= bottom && left <= right; ++y)
        if (std::memchr(g.screen.pixels + y * kScreenWidth + left, c, std::size_t(right - left + 1))) return false;
    return true;
}

void floodFillWithin(int x, int y, int border, int left, int top, int right, int bottom) {
    if (!requireGraphics()) return;
    const std::uint8_t b = std::uint8_t(border & 0xFF);
    const std::uint8_t fill = std::uint8_t(g.fillColor);
    const std::uint8_t* px = g.screen.pixels;
    if (!onScreen(x, y) || px[y * kScreenWidth + x] == b) return;
    const std::uint32_t seed = std::uint32_t(y * kScreenWidth + x);
    // Where the fill colour is nowhere the flood can reach yet, a pixel of it is
    // one this fill made: no marks are needed (replays of many fills in turn).
    if (colourAbsent(left, top, right, bottom, fill)) {
        scanlineFill(seed, fill, [px, b, fill](int i) { return px[i] != b && px[i] != fill; }, [](int, int, int) {});
        return;
    }
    // Marks keep pixels of the fill colour that were already inside from being
    // visited twice, so it ends whatever the colours.
    std::uint8_t* mark = g.fillMarks.get();
    std::memset(mark, 0, kPixels);
    scanlineFill(seed, fill, [px, b, mark](int i) { return px[i] != b && !mark[i]; },
                 [mark](int row, int lx, int rx) { std::memset(mark + row + lx, 1, std::size_t(rx - lx + 1)); });
}

}  // namespace

void FloodFill(int x, int y, int border) { floodFillWithin(x, y, border, 0, 0, kScreenWidth - 1, kScreenHeight - 1); }

void floodFillEnclosed(int x, int y, int border, int left, int top, int right, int bottom) {
    // Only a seed strictly inside the enclosing outline stays within it.
    if (x > left && x < right && y > top && y < bottom)
        floodFillWithin(x, y, border, left, top, right, bottom);
    else
        FloodFill(x, y, border);
}

void PutPixel(int x, int y, int color) {
    if (!requireGraphics()) return;
    plot(x, y, std::uint8_t(color & 0xFF));
}

int GetPixel(int x, int y) {
    if (!requireGraphics()) return 0;
    return onScreen(x, y) ? g.screen.pixels[y * kScreenWidth + x] : 0;
}

std::size_t ImageSize(int left, int top, int right, int bottom) {
    // A size, not a drawing: right after the end too, for the buffers it sizes.
    if (!g.ready && !requireGraphics()) return 0;
    const std::size_t w = std::size_t(std::abs(right - left) + 1);
    const std::size_t h = std::size_t(std::abs(bottom - top) + 1);
    return sizeof(ImageHeader) + w * h;
}

void GetImage(int left, int top, int right, int bottom, void* buffer) {
    if (!requireGraphics()) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const ImageHeader h{std::uint16_t(right - left + 1), std::uint16_t(bottom - top + 1)};
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::memcpy(out, &h, sizeof h);
    out += sizeof h;
    // Parts of the rectangle off the screen are kept as 0 and never shown.
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            *out++ = onScreen(x, y) ? g.screen.pixels[y * kScreenWidth + x] : 0;
}

void PutImage(int x, int y, const void* buffer, int) {
    if (!requireGraphics()) return;
    ImageHeader h;
    std::memcpy(&h, buffer, sizeof h);
    const auto* in = static_cast<const std::uint8_t*>(buffer) + sizeof h;
    for (int dy = 0; dy < h.height; ++dy) {
        const int sy = y + dy;
        if (sy < 0 || sy >= kScreenHeight) continue;
        for (int dx = 0; dx < h.width; ++dx) plot(x + dx, sy, in[dy * h.width + dx]);
    }
}

void SetTextStyle(int font, int, int size) {
    if (!requireGraphics()) return;
    g.font = font;
    g.textSize = size < 1 ? 1 : size;
}

namespace {

// The small font grows only at multiples of 4: sizes up to 7 give scale 1, size 8 gives 2.
int smallScale() { return g.textSize <= 4 ? 1 : g.textSize / 4; }

}  // namespace

int TextWidth(std::string_view text) {
    if (!requireGraphics()) return 0;
    if (g.font != kSmallFont) return int(text.size()) * kBitmapFontSize * g.textSize;
    int w = 0;
    for (unsigned char c : text) w += (smallGlyph(c).width + 1) * smallScale();
    return w;
}

void OutTextXY(int x, int y, std::string_view text) {
    if (!requireGraphics()) return;
    const std::uint8_t c = std::uint8_t(g.color);
    if (g.font != kSmallFont) {
        const int s = g.textSize;
        for (unsigned char ch : text) {
            const std::uint8_t* rows = bitmapGlyph(ch);
            for (int r = 0; r < kBitmapFontSize; ++r)
                for (int col = 0; col < kBitmapFontSize; ++col)
                    if (rows[r] & (0x80 >> col)) fillRect(x + col * s, y + r * s, x + col * s + s - 1, y + r * s + s - 1, c);
            x += kBitmapFontSize * s;
        }
        return;
    }
    const int s = smallScale();
    for (unsigned char ch : text) {
        const SmallGlyph& gl = smallGlyph(ch);
        for (int r = 0; r < kSmallFontHeight; ++r)
            for (int col = 0; col < gl.width; ++col)
                if (gl.rows[r] & (1u << (gl.width - 1 - col)))
                    fillRect(x + col * s, y + r * s, x + col * s + s - 1, y + r * s + s - 1, c);
        x += (gl.width + 1) * s;
    }
}

// A live view, not a copy: later drawing shows through the reference.
const Framebuffer& screen() { return g.screen; }

void presentScreen() {
    if (g.ready && !programEnded()) device().wait(g.screen, 0);
}
