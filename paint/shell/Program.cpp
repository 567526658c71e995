#include "Program.hpp"

#include "CanvasFrame.hpp"
#include "EditorState.hpp"
#include "LogoScreen.hpp"
#include "Panels.hpp"
#include "PointerSprite.hpp"
#include "Graphics.hpp"
#include "MainLoop.hpp"
#include "MouseService.hpp"
#include "Runtime.hpp"
#include "StrokeLog.hpp"
#include "TextFiles.hpp"

PointerState pointer;
EditorState editor;

namespace {

void startUp() {
    mouseStartupCheck();
    const int driver = InstallUserDriver("svga256");
    InitGraph(driver, 2, "");
    showLogoScreen();
    openStrokeLog();

    editor.cursorName = "hand";
    setPointerLimits(10, 10, 614, 458);
    editor.tool = 1;
    editor.brushSize = 1;
    editor.primaryColor = 0;
    editor.secondaryColor = 15;
    editor.fileName = "unnamed.PIK";
    editor.tileRowText = "0";
    editor.tileColumnText = "0";
    resetRegion();
    editor.quitRequested = false;
    editor.spriteSaved = false;

    drawMenus();
    drawSidePanel();
    drawTilePanel();

    readPointer();
    editor.lastX = pointer.x;
    editor.lastY = pointer.y;
    saveFrameStrips();

    SetTextStyle(kSmallFont, kHorizontal, 4);
    SetColor(48);
    OutTextXY(25, 447, "Waiting...");
    SetTextStyle(kDefaultFont, kHorizontal, 1);
}

}  // namespace

int runPixelmoor(Device& d) {
    installDevice(d);
    pointer = PointerState{};
    editor = EditorState{};
    int exitCode = 0;
    try {
        startUp();
        editorLoop();
        exitSequence();
    } catch (const ProgramEnd& end) {
        exitCode = end.exitCode;
    }
    // Whatever ended the program: work files keep their records, unfinished
    // replacements of user files are dropped, and the window closes.
    abandonOpenFiles();
    releaseSpriteBuffer();
    releaseFrameStrips();
    if (graphicsReady()) CloseGraph();
    return exitCode;
}
