#pragma once
// The editor's two records: what the editor is set to and doing, and the
// pointer's last reading. The program context holds them; each part gets them
// as arguments.
#include <cstdint>
#include <string>

#include "ScreenLayout.hpp"
#include "ToolCode.hpp"

namespace pixelmoor {

// The pointer glyphs; their names, hot spots and drawers are in one table
// (PointerSprite.cpp).
enum class Cursor : std::uint8_t { Hand, Pen, Eraser, Spray, Fill, Pointer };

struct PointerState {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint8_t leftButton = 0;    // 1 while down
    std::uint8_t rightButton = 0;   // 2 while down
    std::uint8_t middleButton = 0;  // 4 while down; nothing in the editor reads it
};

// The name in effect until one is typed, and when an entry ends empty.
inline constexpr const char* kUnnamed = "unnamed";

struct EditorState {
    Tool tool = Tool::Pen;
    std::uint8_t brushSize = 1;       // 1, 2, 3, 4, 5, 7, 10, 15, 20 or 25
    std::uint8_t primaryColor = 0;    // left button
    std::uint8_t secondaryColor = 15; // right button
    bool tileMode = false;
    std::uint8_t tileSize = 0;        // 16, 32 or 48; 0 until a size is chosen
    bool pointerMode = false;         // region selection
    bool firstCornerSet = false;
    bool secondCornerSet = false;
    // The region that export acts on: the whole canvas at first.
    std::int16_t regionX1 = layout::kCanvas.left(), regionY1 = layout::kCanvas.top();
    std::int16_t regionX2 = layout::kCanvas.right(), regionY2 = layout::kCanvas.bottom();
    bool pressLatch = false;          // once-per-press latch of the left button
    // Where the left button's current press began; menu actions act only on a
    // press that began on them. -1: held over from the logo screen or ignored.
    std::int16_t pressX = -1, pressY = -1;
    bool leftWasDown = false;         // the left button in the previous reading
    // The click that left the logo screen: a second click there soon after is
    // the rest of a double-click.
    std::uint64_t startClickMillis = 0;
    std::int16_t startClickX = -1, startClickY = -1;
    std::string fileName = std::string(kUnnamed) + ".PIK";
    std::string tileRowText = "0";
    std::string tileColumnText = "0";
    Cursor cursorName = Cursor::Hand;
    std::uint8_t hotspotX = 7, hotspotY = 0;
    bool spriteSaved = false;
    std::int16_t lastX = 0, lastY = 0;
    bool quitRequested = false;
};

// The canvas band where painting and region clicks act (strict bounds).
inline bool inCanvasBand(int x, int y) { return layout::kCanvasBand.contains(x, y); }

}  // namespace pixelmoor
