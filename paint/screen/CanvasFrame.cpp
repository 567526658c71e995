/*
 * Repairs the surroundings of the canvas after painting has spilled over them. saveFrameStrips
 * must run once the panels are drawn and before any status text, because its images are what every
 * later repair copies back. The frame bars and lines are drawn afresh instead of being saved.
 */
#include "CanvasFrame.hpp"

#include "Graphics.hpp"
#include "RegionDrawing.hpp"
#include "Runtime.hpp"
#include "ScreenLayout.hpp"

namespace pixelmoor {

using namespace layout;

namespace {
// The caller owns the buffer; releaseFrameStrips frees it.
void* capture(const Region& r) {
    void* buffer = GetMem(ImageSize(r.left(), r.top(), r.right(), r.bottom()));
    if (!buffer) return nullptr;  // the program has ended
    GetImage(r.left(), r.top(), r.right(), r.bottom(), buffer);
    return buffer;
}
void putBack(const Region& r, const void* image) { PutImage(r.left(), r.top(), image, kCopyPut); }
}  // namespace

void saveFrameStrips(FrameImages& frameImages) {
    // Frees the images of an earlier save, so the four pointers must be null or come from capture.
    releaseFrameStrips(frameImages);
    frameImages.topStrip = capture(kTopStrip);
    frameImages.bottomStrip = capture(kBottomStrip);
    frameImages.rightStrip = capture(kRightStrip);
    frameImages.statusArea = capture(kStatusArea);
}

void releaseFrameStrips(FrameImages& frameImages) {
    for (void** p : {&frameImages.topStrip, &frameImages.bottomStrip, &frameImages.rightStrip, &frameImages.statusArea}) {
        FreeMem(*p);
        *p = nullptr;
    }
}

namespace {

// Sets its own fill but no line colour, so the caller's current colour decides how the four lines
// look.
void drawFrameLines() {
    SetFillStyle(kSolidFill, 19);
    for (const Region& r : kFrameBars) bar(r);
    const int left = kCanvas.left(), top = kCanvas.top(), right = kCanvas.right(), bottom = kCanvas.bottom();
    Line(left, top, right, top);
    Line(left, top, left, bottom);
    Line(left, bottom, right, bottom);
    Line(right, top, right, bottom);
}

}  // namespace

void redrawCanvasFrame(const FrameImages& frameImages, int brushSize, int x, int y) {
    drawFrameLines();
    // A brush of 15 or less gets only the bars and lines. For a larger one each edge is tested by
    // itself, so a stroke near the top right corner puts back two strips.
    if (brushSize > 15) {
        if (y < kNearTopStrip) putBack(kTopStrip, frameImages.topStrip);
        if (y > kNearBottomStrip) putBack(kBottomStrip, frameImages.bottomStrip);
        if (x > kNearRightStrip) putBack(kRightStrip, frameImages.rightStrip);
    }
}

void restoreCanvasFrame(const FrameImages& frameImages) {
    drawFrameLines();
    putBack(kTopStrip, frameImages.topStrip);
    putBack(kBottomStrip, frameImages.bottomStrip);
    putBack(kRightStrip, frameImages.rightStrip);
}

void restoreStatusArea(const FrameImages& frameImages) { putBack(kStatusArea, frameImages.statusArea); }

void showStatusMessage(const FrameImages& frameImages, const char* text, int color) {
    // Clears the previous message first, or the two texts would overlap.
    restoreStatusArea(frameImages);
    SetTextStyle(kSmallFont, kHorizontal, 4);
    SetColor(color);
    OutTextXY(layout::kStatusTextX, layout::kStatusTextY, text);
    // Leaves colour 100 and the default font set, whatever the caller had before; frame lines
    // drawn next use that colour unless it is changed.
    SetColor(100);
    SetTextStyle(kDefaultFont, kHorizontal, 1);
}

}  // namespace pixelmoor
