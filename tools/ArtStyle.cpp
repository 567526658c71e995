/*
 * Builds the look of buttons, plates and labels from the lines, bars and text of the graphics
 * services. The bevel frame is the base: buttons, plates and wells are one or two frames in
 * fitting colours, with a solid bar wherever a face is wanted. The drawing helpers leave the
 * colour, fill or text style they set in force, so a caller can't count on its own settings
 * afterwards. The dither and random functions draw nothing and only compute values.
 */
#include "ArtStyle.hpp"

#include <cmath>

#include "Graphics.hpp"

namespace pixelmoor {

using namespace look;

// The bottom and right lines come second, so they own the top-right and bottom-left corners.
void bevelFrame(int left, int top, int right, int bottom, int topLeft, int bottomRight) {
    SetColor(topLeft);
    Line(left, top, right, top);
    Line(left, top, left, bottom);
    SetColor(bottomRight);
    Line(left, bottom, right, bottom);
    Line(right, top, right, bottom);
}

void drawButtonRim(int left, int top, int right, int bottom) {
    bevelFrame(left, top, right, bottom, kButtonLight, kButtonDark);
    bevelFrame(left + 1, top + 1, right - 1, bottom - 1, kButtonSoftLight, kButtonSoftDark);
}

void drawButton(int left, int top, int right, int bottom) {
    SetFillStyle(kSolidFill, kButtonFace);
    Bar(left + 2, top + 2, right - 2, bottom - 2);
    drawButtonRim(left, top, right, bottom);
}

void drawPlate(int left, int top, int right, int bottom) {
    SetFillStyle(kSolidFill, kPanelFace);
    Bar(left, top, right, bottom);
    bevelFrame(left, top, right, bottom, kPanelLight, kPanelDark);
}

void drawWellAround(int left, int top, int right, int bottom) {
    bevelFrame(left - 1, top - 1, right + 1, bottom + 1, kWellDark, kWellLight);
}

void drawGrooveH(int left, int right, int y) {
    SetColor(kPanelDark);
    Line(left, y, right, y);
    SetColor(kPanelLight);
    Line(left, y + 1, right, y + 1);
}

void drawGrooveV(int x, int top, int bottom) {
    SetColor(kPanelDark);
    Line(x, top, x, bottom);
    SetColor(kPanelLight);
    Line(x + 1, top, x + 1, bottom);
}

void smallText(int x, int y, std::string_view text, int color) {
    SetTextStyle(kSmallFont, kHorizontal, 4);
    SetColor(color);
    OutTextXY(x, y, text);
}

int smallTextWidth(std::string_view text) {
    SetTextStyle(kSmallFont, kHorizontal, 4);
    // The advance after the last glyph is a gap, not ink.
    return text.empty() ? 0 : TextWidth(text) - 1;
}

void smallTextCentred(int centreX, int y, std::string_view text, int color) {
    smallText(centreX - smallTextWidth(text) / 2, y, text, color);
}

// The shadow goes down first so that the text covers it where they overlap.
void shadowedText(int x, int y, std::string_view text, int color, int font, int size) {
    SetTextStyle(font, kHorizontal, size);
    SetColor(kTextShadow);
    OutTextXY(x + 1, y + 1, text);
    SetColor(color);
    OutTextXY(x, y, text);
}

void drawPixelMap(int x, int y, std::initializer_list<const char*> rows, std::initializer_list<PixelKey> key) {
    int row = 0;
    for (const char* line : rows) {
        for (int col = 0; line[col] != '\0'; ++col)
            for (const PixelKey& k : key)
                if (k.symbol == line[col]) {
                    PutPixel(x + col, y + row, k.color);
                    break;
                }
        ++row;
    }
}

int ditherRamp(const int* ramp, int count, double value, int x, int y) {
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The negated test also catches NaN, which must not reach the cast to int.
    if (!(value > 0)) return ramp[0];
    if (value >= 1) return ramp[count - 1];
    const double pos = value * (count - 1);
    const int i = int(std::floor(pos));
    const double frac = pos - i;
    // Thresholds run from 0.5/16 to 15.5/16. With 5 colours and value 0.3, pos is 1.2 and frac
    // 0.2, so 3 of every 16 pixels take ramp[2] and 13 take ramp[1].
    const double threshold = (kBayer[y & 3][x & 3] + 0.5) / 16.0;
    return frac > threshold ? ramp[i + 1] : ramp[i];
}

// A state of 0 stays 0 for ever, so the seed must be nonzero.
std::uint32_t nextRandom(ArtRandom& r) {
    // xorshift32: tiny, fast and the same on every platform.
    std::uint32_t s = r.state;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    r.state = s;
    return s;
}

// Keeps the top 24 bits, so the largest result is 16777215/16777216.
double randomUnit(ArtRandom& r) { return (nextRandom(r) >> 8) / 16777216.0; }

}  // namespace pixelmoor
