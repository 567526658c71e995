/*
 * Picking reads the colour back from the screen, so the drawn palette grid is itself the data: the
 * sampled pixel goes into the editor state, and both swatches are repainted from there.
 */
#include "Selection.hpp"

#include "EditorState.hpp"
#include "Graphics.hpp"

namespace pixelmoor {

using namespace layout;

void pickColor(EditorState& editor, const PointerState& pointer) {
    if (!kPaletteGrid.contains(pointer.x, pointer.y)) return;
    // One row above the pointer: the hand glyph's hot spot pixel covers the pointer itself.
    if (pointer.leftButton) editor.primaryColor = std::uint8_t(GetPixel(pointer.x, pointer.y - 1));
    if (pointer.rightButton) editor.secondaryColor = std::uint8_t(GetPixel(pointer.x, pointer.y - 1));
    // One held button is enough to repaint both swatches; a pointer that only hovers over the grid
    // draws nothing.
    if (pointer.leftButton || pointer.rightButton) {
        const Region &secondary = kSecondarySwatch, &primary = kPrimarySwatch;
        SetFillStyle(kSolidFill, editor.secondaryColor);
        Bar3D(secondary.left(), secondary.top(), secondary.right(), secondary.bottom(), 0, false);
        SetFillStyle(kSolidFill, editor.primaryColor);
        Bar3D(primary.left(), primary.top(), primary.right(), primary.bottom(), 0, false);
    }
}

}  // namespace pixelmoor
