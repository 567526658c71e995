#include "Selection.hpp"

#include "EditorState.hpp"
#include "Graphics.hpp"

namespace pixelmoor {

namespace {

using namespace layout;

struct ToolButton {
    const Region& region;
    std::uint8_t tool;
};

// Pointer mode's button has no tool: the main loop tests it.
constexpr ToolButton kTools[] = {
    {kPenButton, 1}, {kBrushButton, 5}, {kSprayButton, 2}, {kFillButton, 3}, {kEraserButton, 4},
};

bool over(const Region& r) { return r.contains(pointer.x, pointer.y); }

}  // namespace

void selectToolAndSize() {
    if (!pointer.leftButton) return;
    for (const ToolButton& b : kTools)
        if (over(b.region)) editor.tool = b.tool;
    for (const SizeButton& b : kSizeButtons)
        if (over(b.region)) editor.brushSize = std::uint8_t(b.size);
}

void pickColor() {
    if (!over(kPaletteGrid)) return;
    // One row above the pointer: the hand glyph's hot spot pixel covers the pointer itself.
    if (pointer.leftButton) editor.primaryColor = std::uint8_t(GetPixel(pointer.x, pointer.y - 1));
    if (pointer.rightButton) editor.secondaryColor = std::uint8_t(GetPixel(pointer.x, pointer.y - 1));
    if (pointer.leftButton || pointer.rightButton) {
        const Region &secondary = kSecondarySwatch, &primary = kPrimarySwatch;
        SetFillStyle(kSolidFill, editor.secondaryColor);
        Bar3D(secondary.left(), secondary.top(), secondary.right(), secondary.bottom(), 0, false);
        SetFillStyle(kSolidFill, editor.primaryColor);
        Bar3D(primary.left(), primary.top(), primary.right(), primary.bottom(), 0, false);
    }
}

}  // namespace pixelmoor
