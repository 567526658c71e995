#pragma once
// The look shared by all resource images: colour roles, bevelled frames,
// labels and small pixel-drawn icons, all drawn through the graphics services.
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace pixelmoor {

namespace look {

// Colour roles (palette indices).
inline constexpr int kBackground = 19;   // the editor's and logo screen's ground
inline constexpr int kPanelFace = 21;
inline constexpr int kPanelLight = 24;
inline constexpr int kPanelDark = 17;
inline constexpr int kButtonFace = 23;
inline constexpr int kButtonLight = 28;
inline constexpr int kButtonSoftLight = 25;
inline constexpr int kButtonDark = 16;
inline constexpr int kButtonSoftDark = 20;
inline constexpr int kWellDark = 17;
inline constexpr int kWellLight = 23;
inline constexpr int kLabel = 29;
inline constexpr int kDimLabel = 26;
inline constexpr int kHeading = 67;      // pale amber
inline constexpr int kButtonText = 31;   // white (15 is transparent on the logo screen)
inline constexpr int kTextShadow = 16;

// Palette rings: hue 0..23 (0 blue, 4 magenta, 8 red, 12 yellow, 16 green, 20 cyan).
inline constexpr int bright(int hue) { return 32 + (hue % 24); }
inline constexpr int pastel(int hue) { return 56 + (hue % 24); }
inline constexpr int light(int hue) { return 80 + (hue % 24); }
inline constexpr int dark(int hue) { return 104 + (hue % 24); }
inline constexpr int darkPastel(int hue) { return 128 + (hue % 24); }
inline constexpr int darkLight(int hue) { return 152 + (hue % 24); }
inline constexpr int deep(int hue) { return 176 + (hue % 24); }
inline constexpr int deepPastel(int hue) { return 200 + (hue % 24); }
inline constexpr int deepLight(int hue) { return 224 + (hue % 24); }

}  // namespace look

// One-pixel frame: top and left edges in `topLeft`, bottom and right in `bottomRight`.
void bevelFrame(int left, int top, int right, int bottom, int topLeft, int bottomRight);
// A push button filling exactly the rectangle given: two bevel rings and the face.
void drawButton(int left, int top, int right, int bottom);
// A button frame whose inside is left as it is (the program draws there).
void drawButtonRim(int left, int top, int right, int bottom);
// A raised panel plate with its face.
void drawPlate(int left, int top, int right, int bottom);
// A sunken rim drawn just outside the rectangle given; the inside is untouched.
void drawWellAround(int left, int top, int right, int bottom);
// An engraved line (dark above/left, light below/right).
void drawGrooveH(int left, int right, int y);
void drawGrooveV(int x, int top, int bottom);

// Small-font text (font 2 at size 4) and its width.
void smallText(int x, int y, std::string_view text, int color);
int smallTextWidth(std::string_view text);
void smallTextCentred(int centreX, int y, std::string_view text, int color);
// Text with a one-pixel shadow below right.
void shadowedText(int x, int y, std::string_view text, int color, int font, int size);

// A pixel drawing: one string per row, one character per pixel; each character
// is looked up in `key` ('.' and characters not in the key are left alone).
struct PixelKey {
    char symbol;
    int color;
};
void drawPixelMap(int x, int y, std::initializer_list<const char*> rows, std::initializer_list<PixelKey> key);

// Ordered dithering: picks between ramp[i] and ramp[i+1] for a value 0..1 along
// the ramp, so a few palette colours give a smooth gradient.
int ditherRamp(const int* ramp, int count, double value, int x, int y);

// A small deterministic random generator (fixed seeds give the same art everywhere).
struct ArtRandom {
    std::uint32_t state;
};
std::uint32_t nextRandom(ArtRandom& r);
// 0 <= result < 1.
double randomUnit(ArtRandom& r);

}  // namespace pixelmoor
