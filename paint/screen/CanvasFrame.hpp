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
extern FrameImages frameImages;

// Allocates and captures the four images (top, bottom, right, status area).
void saveFrameStrips();
void releaseFrameStrips();
// Repaints the bands and the frame lines round the canvas in the current colour;
// with big brushes puts back the strips near the pointer, or all with restoreAll.
void redrawCanvasFrame(bool restoreAll);
// Puts the status area back as it was before any text was written there.
void restoreStatusArea();
// What the status area says when a file to read is missing.
inline constexpr const char* kFileNotFound = "File not found!";
// A message in the status area in the small font (kFileNotFound).
void showStatusMessage(const char* text, int color);

}  // namespace pixelmoor
