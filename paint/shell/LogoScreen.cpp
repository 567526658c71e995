/*
 * Paints the logo art for a random number, then loops in half-second passes: read the pointer,
 * draw its glyph over saved pixels, show the screen, put the pixels back, and test that same
 * reading for a start press.
 */
#include "LogoScreen.hpp"

#include "EditorState.hpp"
#include "Graphics.hpp"
#include "MouseService.hpp"
#include "PointerSprite.hpp"
#include "ProgramContext.hpp"
#include "ResourceImages.hpp"
#include "Runtime.hpp"
#include "ScreenActions.hpp"
#include "ScreenLayout.hpp"
#include "Timing.hpp"

namespace pixelmoor {

StartClick showLogoScreen(ProgramContext& p) {
    EditorState& editor = p.editor;
    PointerState& pointer = p.pointer;
    StartClick click;
    editor.cursorName = Cursor::Hand;
    setPointerLimits(pointer, layout::kPointerArea);
    allocateSpriteBuffer(p.sprite);
    // Must precede Random: the generator's state starts at 0, so unseeded runs would repeat the
    // same r (0 to 3).
    Randomize();
    const int r = Random(4);
    SetFillStyle(kSolidFill, 19);
    FloodFill(1, 1, 19);
    for (const layout::ArtAt& a : layout::logoScreenArt(r)) drawRasterFile(a.art->file, a.left, a.top, a.art->transparent);
    // A resource image that could not be read, or no memory for the glyph.
    if (programEnded()) return click;
    for (;;) {
        readPointer(pointer);
        setHotspot(editor);
        saveUnderPointer(p.sprite, editor, pointer.x, pointer.y);
        drawCursor(editor, pointer);
        Delay(500);
        restoreUnderPointer(p.sprite, editor, pointer.x, pointer.y);
        if (layout::kStartButton.contains(pointer.x, pointer.y) && pointer.leftButton) {
            // Stamped after the wait, so about 500 ms later than the reading that held the press.
            click = {p.device.clockMillis(), pointer.x, pointer.y};
            break;
        }
        if (endRequested() || programEnded()) break;
    }
    ClearDevice();
    return click;
}

}  // namespace pixelmoor
