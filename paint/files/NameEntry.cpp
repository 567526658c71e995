/*
 * Reads a file name typed key by key into the status area, and redraws the current name in the
 * same cells. enterFileName clears the area and sets the font, readNameKeys fills a NameEntry
 * until Enter or an end request, and buildFileName turns its slots into editor.fileName, which
 * opening, exporting and importing then read. showFileName draws that name again after a replay or
 * a tile export has changed the status area or the name.
 */
#include "NameEntry.hpp"

#include "CanvasFrame.hpp"
#include "EditorState.hpp"
#include "Graphics.hpp"
#include "Keyboard.hpp"
#include "Runtime.hpp"

namespace pixelmoor {

namespace {
constexpr unsigned char kBackspace = 8, kEnter = 13, kEscape = 27, kBlock = 219;
}

bool isNameCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool isNameStart(unsigned char c) { return isNameCharacter(c) && c != '-'; }

void enterFileName(EditorState& editor, const FrameImages& frameImages, Device& device) {
    restoreStatusArea(frameImages);
    SetTextStyle(kSmallFont, kHorizontal, 4);
    SetColor(73);
    NameEntry entry;
    entry.extension = "pik";
    entry.endKey = kEnter;
    device.setTextEntry(true);
    readNameKeys(entry, editor);
    device.setTextEntry(false);
    SetTextStyle(kDefaultFont, kHorizontal, 1);
}

void readNameKeys(NameEntry& n, EditorState& editor) {
    n.filled = 0;
    n.cursorX = n.startX;
    n.cursorY = n.startY;
    while (n.lastKey != n.endKey) {
        if (endRequested()) break;
        if (!KeyPressed()) continue;
        const unsigned char key = ReadKey();
        // Stored before the key is examined, so the loop condition sees Enter after the continue
        // below. The scan code of an extended key is not stored, so a scan code of 13 cannot end
        // the entry.
        n.lastKey = key;
        if (key == 0) {
            // An extended key: its scan code follows and is ignored with it.
            ReadKey();
            continue;
        }
        if (key == kBackspace) {
            // Erase the last character's cell in the colour beside it.
            SetColor(GetPixel(n.cursorX + 8, n.cursorY));
            const char block[1] = {char(kBlock)};
            OutTextXY(n.cursorX, n.cursorY, std::string_view(block, 1));
            SetColor(15);
            if (n.filled > 0) --n.filled;
            if (n.cursorX > n.startX) n.cursorX -= 8;
            continue;
        }
        if (key == kEnter || key == kEscape) continue;
        // width must not exceed kNameLength, the size of slots, as this test is what bounds the
        // write below.
        if (!isNameCharacter(key) || n.filled >= n.width) continue;
        if (n.filled == 0 && !isNameStart(key)) continue;
        n.slots[n.filled++] = char(key);
        // The cursor moves before the drawing: the first character lands at startX + 8, the second
        // at startX + 16.
        n.cursorX += 8;
        const char text[1] = {char(key)};
        OutTextXY(n.cursorX, n.cursorY, std::string_view(text, 1));
    }
    buildFileName(n, editor);
}

void buildFileName(const NameEntry& n, EditorState& editor) {
    const std::string base = n.filled > 0 ? std::string(n.slots, std::size_t(n.filled)) : kUnnamed;
    editor.fileName = base + "." + n.extension;
}

void showFileName(const FrameImages& frameImages, const EditorState& editor) {
    restoreStatusArea(frameImages);
    SetTextStyle(kSmallFont, kHorizontal, 4);
    SetColor(73);
    const std::string& name = editor.fileName;
    // Without a dot rfind gives npos, and substr then takes the whole name.
    const std::size_t dot = name.rfind('.');
    const std::string base = name.substr(0, dot);
    // In the echo's cells, 8 pixels apart from the entry's start.
    for (std::size_t i = 0; i < base.size(); ++i) {
        const char text[1] = {base[i]};
        OutTextXY(layout::kNameTextX + 8 * int(i + 1), layout::kNameTextY, std::string_view(text, 1));
    }
    SetTextStyle(kDefaultFont, kHorizontal, 1);
}

}  // namespace pixelmoor
