#include "LogoScreen.hpp"

#include "EditorState.hpp"
#include "Graphics.hpp"
#include "MouseService.hpp"
#include "PointerSprite.hpp"
#include "ResourceImages.hpp"
#include "Runtime.hpp"
#include "ScreenActions.hpp"
#include "ScreenLayout.hpp"
#include "Timing.hpp"

namespace pixelmoor {

StartClick showLogoScreen(PointerSprite& sprite) {
    StartClick click;
    editor.cursorName = Cursor::Hand;
    setPointerLimits(layout::kPointerArea);
    allocateSpriteBuffer(sprite);
    Randomize();
    const int r = Random(4);
    SetFillStyle(kSolidFill, 19);
    FloodFill(1, 1, 19);
    for (const layout::ArtAt& a : layout::logoScreenArt(r)) drawRasterFile(a.art->file, a.left, a.top, a.art->transparent);
    // A resource image that could not be read, or no memory for the glyph.
    if (programEnded()) return click;
    for (;;) {
        readPointer();
        setHotspot();
        saveUnderPointer(sprite, pointer.x, pointer.y);
        drawCursor();
        Delay(500);
        restoreUnderPointer(sprite, pointer.x, pointer.y);
        if (layout::kStartButton.contains(pointer.x, pointer.y) && pointer.leftButton) {
            click = {device().clockMillis(), pointer.x, pointer.y};
            break;
        }
        if (endRequested() || programEnded()) break;
    }
    ClearDevice();
    return click;
}

}  // namespace pixelmoor
