#pragma once
// What the window shows and where: the rectangles of the screen that changed
// since the last frame, the place of the picture in the window (whole-number
// scale or fit), and which renderer is worth using. Pure, so they are tested
// without a display.
#include <string_view>

#include "Device.hpp"

namespace pixelmoor {

struct ScreenRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// At most this many rectangles are presented one by one; more become one frame.
inline constexpr int kMaxChangedRects = 16;

// The rectangles (screen pixels) where `now` differs from `shown`, in top-to-bottom
// order, none overlapping; every differing pixel lies in one of them. Returns how
// many there are (0 when nothing changed). When much changed, or the changes are
// scattered into more than kMaxChangedRects, returns 1 with the whole screen.
int changedRects(const Framebuffer& now, const Framebuffer& shown, ScreenRect (&out)[kMaxChangedRects]);

// The picture's rectangle in a window of the given size: centred, at the largest
// whole-number scale that fits (at least 1), or with `fit` at the largest scale
// that fits, whole or not, keeping the 4:3 shape.
ScreenRect pictureViewport(int windowWidth, int windowHeight, bool fit);

struct ScreenPoint {
    int x = 0, y = 0;
};

// The screen pixel under an output pixel of the window, nearest-neighbour as the
// picture is drawn; outside the picture the nearest edge pixel.
ScreenPoint pointerOnScreen(int outputX, int outputY, const ScreenRect& viewport);
bool isOverPicture(int outputX, int outputY, const ScreenRect& viewport);

// True when the OpenGL renderer string names a rasteriser that runs on the CPU,
// where the plain software renderer does the same work with less.
bool isSoftwareRasteriser(std::string_view glRenderer);

}  // namespace pixelmoor
