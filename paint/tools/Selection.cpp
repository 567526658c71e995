#include "Selection.hpp"

#include "EditorState.hpp"
#include "Graphics.hpp"

namespace {

struct Button {
    int x1, x2, y1, y2;  // strict bounds
    std::uint8_t value;
};

constexpr Button kTools[] = {
    {558, 579, 191, 212, 1}, {580, 601, 191, 212, 5}, {558, 579, 214, 235, 2},
    {580, 601, 214, 235, 3}, {580, 601, 237, 258, 4},
};

constexpr Button kSizes[] = {
    {520, 540, 374, 394, 7},  {542, 562, 374, 394, 10}, {564, 584, 374, 394, 15}, {586, 606, 374, 394, 20},
    {608, 630, 374, 394, 25}, {520, 540, 350, 370, 1},  {542, 562, 350, 370, 2},  {564, 584, 350, 370, 3},
    {586, 606, 350, 370, 4},  {608, 630, 350, 370, 5},
};

bool over(const Button& b) {
    return b.x1 < pointer.x && pointer.x < b.x2 && b.y1 < pointer.y && pointer.y < b.y2;
}

}  // namespace

void selectToolAndSize() {
    if (!pointer.leftButton) return;
    for (const Button& b : kTools)
        if (over(b)) editor.tool = b.value;
    for (const Button& b : kSizes)
        if (over(b)) editor.brushSize = b.value;
}

void pickColor() {
    if (!(526 < pointer.x && pointer.x < 620 && 18 < pointer.y && pointer.y < 174)) return;
    // One row above the pointer: the hand glyph's hot spot pixel covers the pointer itself.
    if (pointer.leftButton) editor.primaryColor = std::uint8_t(GetPixel(pointer.x, pointer.y - 1));
    if (pointer.rightButton) editor.secondaryColor = std::uint8_t(GetPixel(pointer.x, pointer.y - 1));
    if (pointer.leftButton || pointer.rightButton) {
        SetFillStyle(kSolidFill, editor.secondaryColor);
        Bar3D(555, 435, 585, 465, 0, false);
        SetFillStyle(kSolidFill, editor.primaryColor);
        Bar3D(540, 420, 570, 450, 0, false);
    }
}
