/*
 * Finds what part of the screen has to be sent to the window and maps window pixels back to screen
 * pixels. changedRects compares two frames row by row and gathers nearby changed rows into bands.
 * The mouse functions need the rectangle pictureViewport gave for the picture being shown, or
 * clicks land beside what is drawn. Nothing is kept between calls.
 */
#include "WindowPresenter.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pixelmoor {

namespace {

// First and last column where the two rows differ; false when they are equal.
bool rowSpan(const std::uint8_t* a, const std::uint8_t* b, int& first, int& last) {
    // This return also bounds the two scans below, which have no limit of their own and stop only
    // because some column differs.
    if (std::memcmp(a, b, kScreenWidth) == 0) return false;
    first = 0;
    while (a[first] == b[first]) ++first;
    last = kScreenWidth - 1;
    while (a[last] == b[last]) --last;
    return true;
}

// Rows joined into one rectangle while the gap between changed rows stays this small.
constexpr int kRowGap = 4;
// Beyond this share of the screen one whole frame costs less than many pieces.
constexpr int kWholeFrameArea = kScreenWidth * kScreenHeight / 3;

}  // namespace

int changedRects(const Framebuffer& now, const Framebuffer& shown, ScreenRect (&out)[kMaxChangedRects]) {
    int count = 0;
    int area = 0;
    bool open = false;
    int top = 0, bottom = 0, left = 0, right = 0;
    // Stores the open band; false when the list is full or the total area passes a third of the
    // screen (102400 of 307200 pixels). The count is tested before the write, so a 17th band never
    // lands outside the array.
    auto close = [&]() -> bool {
        if (count == kMaxChangedRects) return false;
        out[count++] = {left, top, right - left + 1, bottom - top + 1};
        area += (right - left + 1) * (bottom - top + 1);
        return area <= kWholeFrameArea;
    };
    for (int y = 0; y < kScreenHeight; ++y) {
        int first = 0, last = 0;
        const std::size_t row = std::size_t(y) * kScreenWidth;
        if (!rowSpan(now.pixels + row, shown.pixels + row, first, last)) continue;
        // With bottom at 10, a change in row 14 still joins and one in row 15 opens a new band.
        // Bands share no row, so the rectangles cannot overlap.
        if (open && y - bottom <= kRowGap) {
            bottom = y;
            left = std::min(left, first);
            right = std::max(right, last);
            continue;
        }
        if (open && !close()) {
            out[0] = {0, 0, kScreenWidth, kScreenHeight};
            return 1;
        }
        open = true;
        top = bottom = y;
        left = first;
        right = last;
    }
    if (open && !close()) {
        out[0] = {0, 0, kScreenWidth, kScreenHeight};
        return 1;
    }
    return count;
}

ScreenRect pictureViewport(int windowWidth, int windowHeight, bool fit) {
    int w = kScreenWidth, h = kScreenHeight;
    if (fit) {
        // The largest 4:3 rectangle: full width, or full height, whichever is tighter.
        if (std::int64_t{windowWidth} * kScreenHeight <= std::int64_t{windowHeight} * kScreenWidth) {
            w = windowWidth;
            h = static_cast<int>(std::int64_t{windowWidth} * kScreenHeight / kScreenWidth);
        } else {
            h = windowHeight;
            w = static_cast<int>(std::int64_t{windowHeight} * kScreenWidth / kScreenHeight);
        }
        w = std::max(w, 1);
        h = std::max(h, 1);
    } else {
        const int scale = std::max(1, std::min(windowWidth / kScreenWidth, windowHeight / kScreenHeight));
        w = kScreenWidth * scale;
        h = kScreenHeight * scale;
    }
    // A 1000x600 window gives 800x600 at (100, 0) with fit, and 640x480 at (180, 60) without. In a
    // window narrower than the picture x is negative and both sides are cut.
    return {(windowWidth - w) / 2, (windowHeight - h) / 2, w, h};
}

namespace {

int screenCoordinate(int output, int origin, int extent, int screenExtent) {
    if (extent <= 0) return 0;
    const std::int64_t scaled = (std::int64_t{output} - origin) * screenExtent;
    // Floor, also left of or above the picture.
    std::int64_t c = scaled >= 0 ? scaled / extent : -((-scaled + extent - 1) / extent);
    return static_cast<int>(std::clamp<std::int64_t>(c, 0, screenExtent - 1));
}

}  // namespace

ScreenPoint pointerOnScreen(int outputX, int outputY, const ScreenRect& viewport) {
    return {screenCoordinate(outputX, viewport.x, viewport.w, kScreenWidth),
            screenCoordinate(outputY, viewport.y, viewport.h, kScreenHeight)};
}

bool isOverPicture(int outputX, int outputY, const ScreenRect& viewport) {
    return outputX >= viewport.x && outputX < viewport.x + viewport.w && outputY >= viewport.y &&
           outputY < viewport.y + viewport.h;
}

// A case-sensitive search anywhere in the string; the space in "SWR " keeps longer words that
// begin with those letters from matching.
bool isSoftwareRasteriser(std::string_view glRenderer) {
    for (const std::string_view name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR "}) {
        if (glRenderer.find(name) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace pixelmoor
