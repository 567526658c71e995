#pragma once

namespace pixelmoor {
// Save-under images of the strips round the canvas and of the status area,
// captured once after the panels are drawn, and the frame repair after painting.

struct FrameImages {
    void* topStrip = nullptr;     // under layout::kTopStrip
    void* bottomStrip = nullptr;  // under layout::kBottomStrip
    void* rightStrip = nullptr;   // under layout::kRightStrip
    void* statusArea = nullptr;   // under layout::kStatusArea
};

// Allocates and captures the four images (top, bottom, right, status area).
void saveFrameStrips(FrameImages& frameImages);
void releaseFrameStrips(FrameImages& frameImages);
// Repaints the bands and the frame lines round the canvas in the current colour;
// after a stroke of a brush larger than 15 at (x, y) puts back the strips near it.
void redrawCanvasFrame(const FrameImages& frameImages, int brushSize, int x, int y);
// The same, with all three strips put back (after a replay or an import).
void restoreCanvasFrame(const FrameImages& frameImages);
// Puts the status area back as it was before any text was written there.
void restoreStatusArea(const FrameImages& frameImages);
// What the status area says when a file to read is missing.
inline constexpr const char* kFileNotFound = "File not found!";
// A message in the status area in the small font (kFileNotFound).
void showStatusMessage(const FrameImages& frameImages, const char* text, int color);

}  // namespace pixelmoor
