#include "LogoScreen.hpp"

#include "EditorState.hpp"
#include "Graphics.hpp"
#include "MouseService.hpp"
#include "PointerSprite.hpp"
#include "ResourceImages.hpp"
#include "Runtime.hpp"
#include "ScreenLayout.hpp"
#include "Timing.hpp"

namespace pixelmoor {

StartClick showLogoScreen() {
    StartClick click;
    editor.cursorName = Cursor::Hand;
    setPointerLimits(layout::kPointerArea);
    allocateSpriteBuffer();
    Randomize();
    const int r = Random(4);
    SetFillStyle(kSolidFill, 19);
    FloodFill(1, 1, 19);
    drawRasterFile("logo.PIK", 120, 10, 15);
    static const char* const pictures[] = {"image1.PIK", "image2.PIK", "image3.PIK", "image4.PIK"};
    drawRasterFile(pictures[r], 170, 110, -1);
    drawRasterFile("button.PIK", 280, 400, -1);
    for (int i = 0; i <= 14; ++i) drawRasterFile("border.PIK", 0, 32 * i, 15);
    for (int i = 0; i <= 14; ++i) drawRasterFile("border.PIK", 608, 32 * i, 15);
    // A resource image that could not be read, or no memory for the glyph.
    if (programEnded()) return click;
    for (;;) {
        readPointer();
        setHotspot();
        saveUnderPointer(pointer.x, pointer.y);
        drawCursor();
        Delay(500);
        restoreUnderPointer(pointer.x, pointer.y);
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
