#pragma once
// The graphics services: a 640 x 480 screen of palette indices with the drawing
// operations the program uses, under their classic names. Everything is clipped
// at the screen edges. Before InitGraph succeeded every operation refuses with
// "BGI Error: Graphics not initialized (use InitGraph)" and ends the program with
// exit code 1.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Device.hpp"

inline constexpr int kSolidFill = 1;
inline constexpr int kDefaultFont = 0;  // 8 x 8 bitmap font
inline constexpr int kSmallFont = 2;    // small font, natural size at 4
inline constexpr int kHorizontal = 0;
inline constexpr int kCopyPut = 0;

// Installs the screen driver by name; returns the driver number.
int InstallUserDriver(std::string_view name);
// Opens the display through the active device. The result is not reported:
// a failure shows at the first drawing operation.
void InitGraph(int driver, int mode, std::string_view path);
void CloseGraph();
bool graphicsReady();

void ClearDevice();
void SetColor(int color);
int GetColor();
void SetFillStyle(int pattern, int color);
void Bar(int left, int top, int right, int bottom);
void Bar3D(int left, int top, int right, int bottom, int depth, bool topFlag);
void Rectangle(int left, int top, int right, int bottom);
void Line(int x1, int y1, int x2, int y2);
void Circle(int x, int y, int radius);
void PieSlice(int x, int y, int startAngle, int endAngle, int radius);
void FloodFill(int x, int y, int border);
// The same where the caller has just drawn the rectangle's outline in the border
// colour: a seed inside it cannot leave it, which lets the fill skip its marks.
void floodFillEnclosed(int x, int y, int border, int left, int top, int right, int bottom);
void PutPixel(int x, int y, int color);
int GetPixel(int x, int y);
std::size_t ImageSize(int left, int top, int right, int bottom);
void GetImage(int left, int top, int right, int bottom, void* buffer);
void PutImage(int x, int y, const void* buffer, int mode);
void SetTextStyle(int font, int direction, int size);
void OutTextXY(int x, int y, std::string_view text);
// Width in pixels that OutTextXY would use for the text in the current style.
int TextWidth(std::string_view text);

// The screen as it stands (for the device and for tests).
const pixelmoor::Framebuffer& screen();
// Shows the screen without waiting (used before long work, e.g. tools).
void presentScreen();
