#include "WebKeys.hpp"

#include <algorithm>
#include <cmath>

namespace pixelmoor {

namespace {

struct NamedKey {
    std::string_view name;
    int control;  // the byte of a control key, or -1
    int scan;     // the classic PC scan code of a key without a character, or 0
};

// The same keys, bytes and scan codes as the window device gives (F10 belongs
// to the window's display, as F11 does, and gives the program nothing). The keypad's
// keys arrive under these names (or as digits) depending on num lock, as they should.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", 13, 0},    {"Backspace", 8, 0},  {"Escape", 27, 0},   {"Tab", 9, 0},
    {"ArrowUp", -1, 72}, {"ArrowDown", -1, 80}, {"ArrowLeft", -1, 75}, {"ArrowRight", -1, 77},
    {"Home", -1, 71},    {"End", -1, 79},      {"PageUp", -1, 73},  {"PageDown", -1, 81},
    {"Insert", -1, 82},  {"Delete", -1, 83},   {"F1", -1, 59},      {"F2", -1, 60},
    {"F3", -1, 61},      {"F4", -1, 62},       {"F5", -1, 63},      {"F6", -1, 64},
    {"F7", -1, 65},      {"F8", -1, 66},       {"F9", -1, 67},      {"F12", -1, 134},
};

}  // namespace

WebKey translateDomKey(std::string_view key, bool alt, bool ctrl, bool meta, bool shift) {
    WebKey k;
    if (ctrl && !alt && !meta && key.size() == 1) {
        const char c = key[0];
        if (c == 'z' || c == 'Z') k.edit = shift ? EditKey::Redo : EditKey::Undo;
        if (c == 'y' || c == 'Y') k.edit = EditKey::Redo;
        if (k.edit != EditKey::None) return k;
    }
    if (ctrl || meta) return k;
    if (key == "F11" || (key == "Enter" && alt)) {
        k.toggleFullScreen = true;
        return k;
    }
    if (key.size() == 1) {
        const auto c = static_cast<unsigned char>(key[0]);
        if (c >= 32 && c <= 126 && !alt) {
            k.count = 1;
            k.bytes[0] = c;
        }
        return k;
    }
    for (const NamedKey& n : kNamedKeys) {
        if (n.name != key) continue;
        if (n.control >= 0) {
            k.count = 1;
            k.bytes[0] = static_cast<std::uint8_t>(n.control);
        } else {
            k.count = 2;
            k.bytes[1] = static_cast<std::uint8_t>(n.scan);
        }
        break;
    }
    return k;
}

int screenPixelAt(double offset, double extent, int pixels) {
    if (!(extent > 0) || !std::isfinite(offset)) return 0;
    // A hair added so that an offset that is exactly a pixel's edge in
    // device pixels, rounded down in the division, still lands on that pixel.
    const double at = std::floor(offset * pixels / extent + 1e-6);
    return static_cast<int>(std::clamp(at, 0.0, double(pixels - 1)));
}

}  // namespace pixelmoor
