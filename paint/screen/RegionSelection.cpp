/*
 * Records the export region's two corners from the pointer and marks them just outside the region,
 * so its own pixels stay unmarked.
 */
#include "RegionSelection.hpp"

#include "EditorState.hpp"
#include "Graphics.hpp"

namespace pixelmoor {

void selectRegionCorner(EditorState& editor, const PointerState& pointer, int step) {
    const int x = pointer.x, y = pointer.y;
    if (step == 1) {
        PutPixel(x - 1, y - 1, 40);
        editor.regionX1 = std::int16_t(x);
        editor.regionY1 = std::int16_t(y);
        editor.firstCornerSet = true;
        return;
    }
    // A refused corner changes nothing: after a first corner at (100, 100), (100, 200) fails the
    // strict test.
    if (x > editor.regionX1 && y > editor.regionY1) {
        editor.regionX2 = std::int16_t(x);
        editor.regionY2 = std::int16_t(y);
        SetColor(40);
        Rectangle(editor.regionX1 - 1, editor.regionY1 - 1, editor.regionX2 + 1, editor.regionY2 + 1);
        SetColor(100);
        editor.secondCornerSet = true;
    }
}

}  // namespace pixelmoor
