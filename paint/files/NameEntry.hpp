#pragma once
// Typing the file name into the status area: up to seven characters that are
// safe in a file name, backspace, Enter to finish.
#include <string>

#include "CanvasFrame.hpp"
#include "Device.hpp"
#include "EditorState.hpp"
#include "ScreenLayout.hpp"

namespace pixelmoor {

// The most characters a typed name holds.
inline constexpr int kNameLength = 7;

// One entry's state, from its first key to Enter.
struct NameEntry {
    int startX = layout::kNameTextX, startY = layout::kNameTextY;
    int cursorX = startX, cursorY = startY;  // the last drawn character cell
    int width = kNameLength;
    unsigned char lastKey = 0;
    char slots[kNameLength] = {};
    int filled = 0;  // slots 1..filled hold the name; the rest are empty
    std::string extension = "pik";
    unsigned char endKey = 13;
};

// Called while the left button is down on the name field; sets the file name.
void enterFileName(EditorState& editor, const FrameImages& frameImages, Device& device);
// The keyboard loop; ends on Enter or when the window is closed.
void readNameKeys(NameEntry& entry, EditorState& editor);
// fileName from the slots and the extension; kUnnamed when nothing was typed.
void buildFileName(const NameEntry& entry, EditorState& editor);
// The current file name without its extension in the name field, drawn as the
// entry echoes it, so the name that the file buttons use is always on screen.
void showFileName(const FrameImages& frameImages, const EditorState& editor);
// Letters, digits, '-' and '_': the characters a typed name may hold.
bool isNameCharacter(unsigned char c);
// Those a typed name may start with: all but '-', which would read as an
// option to a shell command.
bool isNameStart(unsigned char c);

}  // namespace pixelmoor
