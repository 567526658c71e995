// The logo screen: title, start button and the border tile. Index 15 is the
// transparent index of the title and the border, so white is drawn as 31.
#include "ArtStyle.hpp"
#include "Artwork.hpp"
#include "Graphics.hpp"
#include "ScreenLayout.hpp"

namespace pixelmoor {

using namespace look;

namespace {

// A scratch index the title is first drawn in and then recoloured from; it is
// never left in the image.
constexpr int kMarker = 250;

void recolourMarker(int left, int top, int right, int bottom, const int* ramp, int count) {
    // Bottom up, so the pixel above is still unchanged when it is looked at.
    for (int y = bottom; y >= top; --y)
        for (int x = left; x <= right; ++x) {
            if (GetPixel(x, y) != kMarker) continue;
            const bool edge = GetPixel(x, y - 1) != kMarker;
            const int c = ditherRamp(ramp, count, double(y - top) / (bottom - top), x, y);
            PutPixel(x, y, edge ? 31 : c);
        }
}

}  // namespace

void drawTitle() {
    constexpr const char* kName = "Pixelmoor";
    SetTextStyle(kDefaultFont, kHorizontal, 4);
    const int width = TextWidth(kName);
    const int x = 320 - width / 2, y = 20;
    // Extruded letters: a stack of darker copies towards the lower right.
    static constexpr int kDepth[] = {16, deep(8), dark(8), dark(9)};
    for (int k = 4; k >= 1; --k) {
        SetColor(kDepth[4 - k]);
        OutTextXY(x + k, y + k, kName);
    }
    SetColor(kMarker);
    OutTextXY(x, y, kName);
    static constexpr int kFace[] = {light(12), bright(12), bright(11), bright(10), bright(9), bright(8)};
    recolourMarker(x, y, x + width, y + 27, kFace, 6);

    SetTextStyle(kDefaultFont, kHorizontal, 1);
    constexpr const char* kSubtitle = "a 256-colour paint program";
    shadowedText(320 - TextWidth(kSubtitle) / 2, 60, kSubtitle, 29, kDefaultFont, 1);

    // A strip of the palette's 24 hues, each block shaded from light to dark.
    for (int hue = 0; hue < 24; ++hue) {
        const int bx = 320 - 24 * 7 + hue * 14;
        const int shades[] = {light(hue), pastel(hue), bright(hue), bright(hue), dark(hue)};
        for (int row = 0; row < 5; ++row) {
            SetColor(shades[row]);
            Line(bx, 78 + row, bx + 11, 78 + row);
        }
        SetColor(16);
        Line(bx + 1, 83, bx + 12, 83);
        Line(bx + 12, 79, bx + 12, 83);
    }
}

void drawStartButton() {
    // The button fills the hit region; the ring round it is background.
    constexpr Region b = layout::kStartButton;
    SetFillStyle(kSolidFill, kBackground);
    Bar(b.x1, b.y1, b.x2, b.y2);
    static constexpr int kFace[] = {bright(22), dark(22), dark(23)};
    const int faceTop = b.top() + 2, faceBottom = b.bottom() - 2;
    for (int y = faceTop; y <= faceBottom; ++y)
        for (int x = b.left() + 2; x <= b.right() - 2; ++x)
            PutPixel(x, y, ditherRamp(kFace, 3, (y - faceTop) / double(faceBottom - faceTop), x, y));
    bevelFrame(b.left(), b.top(), b.right(), b.bottom(), light(22), 16);
    bevelFrame(b.left() + 1, b.top() + 1, b.right() - 1, b.bottom() - 1, pastel(22), deep(23));
    SetTextStyle(kSmallFont, kHorizontal, 8);
    constexpr const char* kLabel = "Start";
    const int w = TextWidth(kLabel) - 2;
    shadowedText(b.centreX() + 1 - w / 2, b.top() + 13, kLabel, 31, kSmallFont, 8);
}

void drawBorderTile() {
    // A column of cut gems between two rails; tiles stack without a seam.
    SetFillStyle(kSolidFill, 20);
    Bar(3, 0, 28, 31);
    SetColor(kPanelLight);
    Line(2, 0, 2, 31);
    SetColor(kPanelDark);
    Line(29, 0, 29, 31);
    for (int y = 0; y < 32; ++y)
        for (int x = 3; x <= 28; ++x) {
            const double dx = x - 15.5, dy = y - 15.5;
            const double r = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
            int c = -1;
            if (r <= 5) {
                c = light(22);
            } else if (r <= 11) {
                if (dy < 0) c = dx < 0 ? pastel(22) : bright(22);
                else c = dx < 0 ? dark(22) : deep(22);
            } else if (r <= 12) {
                c = 16;
            }
            if (c >= 0) PutPixel(x, y, c);
        }
    PutPixel(12, 11, 31);
    PutPixel(13, 11, 31);
    PutPixel(12, 12, 31);
    // Studs where two tiles meet.
    for (int x : {14, 15, 16, 17}) {
        PutPixel(x, 0, 26);
        PutPixel(x, 31, 17);
    }
}

}  // namespace pixelmoor
