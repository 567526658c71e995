/*
 * Keeps copies of four screen areas around the canvas and puts them back on request.
 * saveFrameStrips must run while those areas hold their proper picture, and before any call that
 * restores from them; releaseFrameStrips ends their use.
 */
#include "CanvasFrame.hpp"

#include "EditorState.hpp"
#include "Graphics.hpp"
#include "Runtime.hpp"

FrameImages frameImages;

namespace {
void* capture(int left, int top, int right, int bottom) {
    void* buffer = GetMem(ImageSize(left, top, right, bottom));
    GetImage(left, top, right, bottom, buffer);
    return buffer;
}
}  // namespace

void saveFrameStrips() {
    releaseFrameStrips();
    frameImages.topStrip = capture(45, 23, 524, 44);
    frameImages.bottomStrip = capture(45, 406, 535, 436);
    frameImages.rightStrip = capture(506, 25, 536, 436);
    frameImages.statusArea = capture(20, 445, 130, 460);
}

// Nulling each pointer lets saveFrameStrips call this first every time without freeing a buffer
// twice.
void releaseFrameStrips() {
    for (void** p : {&frameImages.topStrip, &frameImages.bottomStrip, &frameImages.rightStrip, &frameImages.statusArea}) {
        FreeMem(*p);
        *p = nullptr;
    }
}

void redrawCanvasFrame(bool restoreAll) {
    SetFillStyle(kSolidFill, 19);
    Bar(45, 34, 515, 44);
    Bar(20, 35, 44, 425);
    Bar(45, 406, 505, 416);
    Bar(506, 25, 516, 416);
    Line(45, 45, 505, 45);
    Line(45, 45, 45, 405);
    Line(45, 405, 505, 405);
    Line(505, 45, 505, 405);
    // The bars above and below the canvas and to its right are 11 pixels deep, the strips 22 or
    // 31. A large brush near an edge can reach beyond the bar, so the deeper strip is put back
    // there.
    if (editor.brushSize > 15) {
        if (pointer.y < 61) PutImage(45, 23, frameImages.topStrip, kCopyPut);
        if (pointer.y > 389) PutImage(45, 406, frameImages.bottomStrip, kCopyPut);
        if (pointer.x > 491) PutImage(506, 25, frameImages.rightStrip, kCopyPut);
    }
    if (restoreAll) {
        PutImage(45, 23, frameImages.topStrip, kCopyPut);
        PutImage(45, 406, frameImages.bottomStrip, kCopyPut);
        PutImage(506, 25, frameImages.rightStrip, kCopyPut);
    }
}

void restoreStatusArea() { PutImage(20, 445, frameImages.statusArea, kCopyPut); }

// Restoring first removes the previous message; colour 100 and the default font are left set
// afterwards.
void showStatusMessage(const char* text, int color) {
    restoreStatusArea();
    SetTextStyle(kSmallFont, kHorizontal, 4);
    SetColor(color);
    OutTextXY(25, 447, text);
    SetColor(100);
    SetTextStyle(kDefaultFont, kHorizontal, 1);
}
