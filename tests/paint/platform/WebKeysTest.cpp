// The page's keys give the program the bytes the window gives for the same keys.
#include <gtest/gtest.h>

#include <cmath>

#include <SDL_keycode.h>

#include "SdlDevice.hpp"
#include "WebKeys.hpp"

using namespace pixelmoor;

namespace {

// One key as the page names it, the DOM key string, next to the SDL keycode the window gets for
// the same key.
struct KeyPair {
    const char* domKey;
    SDL_Keycode sdlKey;
};

// The rows hold no expected bytes. The window's translation is the reference, so a change of a
// key's bytes in translateKeyDown() has to be made in translateDomKey() as well.
constexpr KeyPair kSameKeys[] = {
    {"Enter", SDLK_RETURN},   {"Backspace", SDLK_BACKSPACE}, {"Escape", SDLK_ESCAPE},   {"Tab", SDLK_TAB},
    {"ArrowUp", SDLK_UP},     {"ArrowDown", SDLK_DOWN},      {"ArrowLeft", SDLK_LEFT},  {"ArrowRight", SDLK_RIGHT},
    {"Home", SDLK_HOME},      {"End", SDLK_END},             {"PageUp", SDLK_PAGEUP},   {"PageDown", SDLK_PAGEDOWN},
    {"Insert", SDLK_INSERT},  {"Delete", SDLK_DELETE},       {"F1", SDLK_F1},           {"F2", SDLK_F2},
    {"F3", SDLK_F3},          {"F4", SDLK_F4},               {"F5", SDLK_F5},           {"F6", SDLK_F6},
    {"F7", SDLK_F7},          {"F8", SDLK_F8},               {"F9", SDLK_F9},           {"F10", SDLK_F10},
    {"F12", SDLK_F12},        {"F11", SDLK_F11},
};

TEST(WebKeys, NamedKeysGiveTheWindowsBytes) {
    for (const KeyPair& k : kSameKeys) {
        const WebKey web = translateDomKey(k.domKey, false, false, false);
        const KeyPress sdl = translateKeyDown(k.sdlKey, KMOD_NONE);
        EXPECT_EQ(web.toggleFullScreen, sdl.toggleFullScreen) << k.domKey;
        // The counts must agree before the loop compares bytes; the fatal check ends the test
        // there, so bytes past the shorter result are never read.
        ASSERT_EQ(web.count, sdl.count) << k.domKey;
        for (int i = 0; i < web.count; ++i) EXPECT_EQ(web.bytes[i], sdl.bytes[i]) << k.domKey << " byte " << i;
    }
}

TEST(WebKeys, AltEnterTogglesFullScreenAsInTheWindow) {
    const WebKey web = translateDomKey("Enter", true, false, false);
    EXPECT_TRUE(web.toggleFullScreen);
    EXPECT_EQ(web.count, 0);
    EXPECT_TRUE(translateKeyDown(SDLK_RETURN, KMOD_LALT).toggleFullScreen);
}

// The key is a one-character string and the expected byte is that character's own code, so the
// case the browser has already applied is kept: "Z" gives 90, not 122.
TEST(WebKeys, PrintableCharactersGiveTheirByte) {
    for (const char* key : {"a", "Z", "0", "9", "-", "_", " ", "~", "!"}) {
        const WebKey web = translateDomKey(key, false, false, false);
        ASSERT_EQ(web.count, 1) << key;
        EXPECT_EQ(web.bytes[0], static_cast<unsigned char>(key[0])) << key;
        EXPECT_TRUE(isKeyTextByte(web.bytes[0])) << key;
    }
}

// A key with its held modifiers, in the order translateDomKey() takes them.
struct SilentKey {
    const char* key;
    bool alt, ctrl, meta;
};

// Keys the browser keeps (shortcuts), keys without a byte, and characters
// outside ASCII give the program nothing.
constexpr SilentKey kSilentKeys[] = {
    {"a", false, true, false}, {"r", false, false, true}, {"a", true, false, false},
    {"Enter", false, true, false}, {"Shift", false, false, false}, {"Control", false, false, false},
    {"CapsLock", false, false, false}, {"Unidentified", false, false, false}, {"\xC3\xA9", false, false, false},
    {"Dead", false, false, false}, {"", false, false, false}, {"F13", false, false, false},
};

TEST(WebKeys, ShortcutsModifiersAndOtherCharactersGiveNothing) {
    for (const SilentKey& k : kSilentKeys) {
        // Names such as "Shift" or "F13" begin with a printable letter, so a translation that took
        // only the first character would wrongly send S or F. "\xC3\xA9" is one character in two
        // UTF-8 bytes, and neither may come through.
        const WebKey web = translateDomKey(k.key, k.alt, k.ctrl, k.meta);
        EXPECT_EQ(web.count, 0) << "\"" << k.key << "\"";
        EXPECT_FALSE(web.toggleFullScreen) << "\"" << k.key << "\"";
    }
}

// Each device pixel of the canvas, at every pixel ratio and whole-number scale
// the page uses, lands on the screen pixel it shows: none is out of reach.
TEST(WebPointer, EveryDevicePixelReachesTheScreenPixelItShows) {
    constexpr double kRatios[] = {1, 1.25, 1.5, 1.75, 2, 3};
    for (const double ratio : kRatios) {
        for (const int scale : {1, 2, 3}) {
            // The canvas covers 640 * scale device pixels, and the browser measures it in CSS
            // pixels, which are ratio times larger. With ratio 1.25 and scale 2 the extent is
            // 1024; device pixel 3 has its middle at 2.8, and 2.8 * 640 / 1024 = 1.75 falls in
            // screen pixel 1, which is 3 / 2.
            const double extent = 640.0 * scale / ratio;  // CSS pixels
            for (int d = 0; d < 640 * scale; ++d) {
                // The middle of device pixel d, and its left edge.
                ASSERT_EQ(screenPixelAt((d + 0.5) / ratio, extent, 640), d / scale) << "ratio " << ratio << " device pixel " << d;
                // The edge is the harder case: d / ratio is rounded, so scaling it back can end a
                // hair below a whole number, where plain truncation would give the pixel to the
                // left.
                ASSERT_EQ(screenPixelAt(d / ratio, extent, 640), d / scale) << "ratio " << ratio << " edge of " << d;
            }
        }
    }
}

TEST(WebPointer, PositionsOffTheCanvasOrWithoutSizeStayOnTheScreen) {
    EXPECT_EQ(screenPixelAt(-3.5, 512, 640), 0);
    // Position 512 is one past the end of a 512-wide canvas and scales to 640, so it is held at
    // the last pixel, 639.
    EXPECT_EQ(screenPixelAt(512, 512, 640), 639);
    EXPECT_EQ(screenPixelAt(9999, 512, 480), 479);
    EXPECT_EQ(screenPixelAt(10, 0, 640), 0);
    // NaN compares false with both bounds, so a clamp made of comparisons alone would let it
    // through to the conversion to int.
    EXPECT_EQ(screenPixelAt(std::nan(""), 512, 640), 0);
}

}  // namespace

// The edit expected of the page is whatever the window's translation gives. With Shift held the
// browser reports "Z", while SDL keeps SDLK_z and puts Shift in the modifiers, so the rows spell
// the same press differently on each side.
TEST(WebKeys, UndoKeysAreTheWindowsAndGiveNoByte) {
    const struct {
        const char* key;
        bool alt, ctrl, meta, shift;
        SDL_Keycode sdlKey;
        unsigned sdlMod;
    } cases[] = {
        {"z", false, true, false, false, SDLK_z, KMOD_LCTRL},
        {"Z", false, true, false, true, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT},
        {"y", false, true, false, false, SDLK_y, KMOD_LCTRL},
        {"Y", false, true, false, true, SDLK_y, KMOD_LCTRL | KMOD_LSHIFT},
        {"z", false, false, false, false, SDLK_z, KMOD_NONE},
        {"x", false, true, false, false, SDLK_x, KMOD_LCTRL},
    };
    for (const auto& c : cases) {
        const WebKey web = translateDomKey(c.key, c.alt, c.ctrl, c.meta, c.shift);
        const KeyPress sdl = translateKeyDown(c.sdlKey, c.sdlMod);
        EXPECT_EQ(web.edit, sdl.edit) << c.key << " ctrl " << c.ctrl << " shift " << c.shift;
        // Plain z is in the table for its edit alone; it is a printable key, so the rule of no
        // bytes holds only for the rows with Ctrl.
        if (c.ctrl) {
            EXPECT_EQ(web.count, 0) << c.key;
        }
    }
    // With Meta or Alt held the key stays the browser's.
    EXPECT_EQ(translateDomKey("z", false, true, true, false).edit, EditKey::None);
    EXPECT_EQ(translateDomKey("z", true, true, false, false).edit, EditKey::None);
}
