#include "CanvasFrame.hpp"

#include "EditorState.hpp"
#include "Graphics.hpp"
#include "RegionDrawing.hpp"
#include "Runtime.hpp"
#include "ScreenLayout.hpp"

namespace pixelmoor {

using namespace layout;

FrameImages frameImages;

namespace {
void* capture(const Region& r) {
    void* buffer = GetMem(ImageSize(r.left(), r.top(), r.right(), r.bottom()));
    if (!buffer) return nullptr;  // the program has ended
    GetImage(r.left(), r.top(), r.right(), r.bottom(), buffer);
    return buffer;
}
void putBack(const Region& r, const void* image) { PutImage(r.left(), r.top(), image, kCopyPut); }
}  // namespace

void saveFrameStrips() {
    releaseFrameStrips();
    frameImages.topStrip = capture(kTopStrip);
    frameImages.bottomStrip = capture(kBottomStrip);
    frameImages.rightStrip = capture(kRightStrip);
    frameImages.statusArea = capture(kStatusArea);
}

void releaseFrameStrips() {
    for (void** p : {&frameImages.topStrip, &frameImages.bottomStrip, &frameImages.rightStrip, &frameImages.statusArea}) {
        FreeMem(*p);
        *p = nullptr;
    }
}

void redrawCanvasFrame(bool restoreAll) {
    SetFillStyle(kSolidFill, 19);
    for (const Region& r : kFrameBars) bar(r);
    const int left = kCanvas.left(), top = kCanvas.top(), right = kCanvas.right(), bottom = kCanvas.bottom();
    Line(left, top, right, top);
    Line(left, top, left, bottom);
    Line(left, bottom, right, bottom);
    Line(right, top, right, bottom);
    if (editor.brushSize > 15) {
        if (pointer.y < kNearTopStrip) putBack(kTopStrip, frameImages.topStrip);
        if (pointer.y > kNearBottomStrip) putBack(kBottomStrip, frameImages.bottomStrip);
        if (pointer.x > kNearRightStrip) putBack(kRightStrip, frameImages.rightStrip);
    }
    if (restoreAll) {
        putBack(kTopStrip, frameImages.topStrip);
        putBack(kBottomStrip, frameImages.bottomStrip);
        putBack(kRightStrip, frameImages.rightStrip);
    }
}

void restoreStatusArea() { putBack(kStatusArea, frameImages.statusArea); }

void showStatusMessage(const char* text, int color) {
    restoreStatusArea();
    SetTextStyle(kSmallFont, kHorizontal, 4);
    SetColor(color);
    OutTextXY(layout::kStatusTextX, layout::kStatusTextY, text);
    SetColor(100);
    SetTextStyle(kDefaultFont, kHorizontal, 1);
}

}  // namespace pixelmoor
