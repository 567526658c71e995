/*
 * Checks the SDL device without ever opening a window. The first tests take away the display
 * settings and look at what a failed open returns, prints and leaves usable; the signal tests run
 * in child processes, because they end the process they run in. The rest call the device's free
 * functions directly: key translation, mouse button bits, window scale, tick times and the click
 * latch. The latch is the one with state between calls, and it needs a fixed order in each pass:
 * take in presses, drop them if a name entry ended, read, then end the pass.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <cstdlib>
#include <utility>
#include <vector>

#include <SDL.h>

#include "SdlDevice.hpp"

using namespace pixelmoor;

namespace {

TEST(SdlDevice, NoDisplayMeansNoGraphicsMode) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // SDL_VIDEODRIVER can name a driver that needs no display, such as SDL's dummy one, and the
    // open would then succeed.
    unsetenv("SDL_VIDEODRIVER");
    Device& device = sdlDevice();
    EXPECT_FALSE(device.openDisplay());
    // Still usable afterwards, and a second try gives the same answer.
    EXPECT_FALSE(device.openDisplay());
    // After a failed open the queries must still answer, and closing is called too although
    // nothing was opened.
    EXPECT_FALSE(device.quitRequested());
    EXPECT_FALSE(device.keyWaiting());
    device.closeDisplay();
}

TEST(SdlDevice, NoDisplaySaysWhatIsMissingOnStandardError) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    // Both captures start before the open, since SDL and the libraries it loads may write during
    // it.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(sdlDevice().openDisplay());
    const std::string err = testing::internal::GetCapturedStderr();
    // Standard output stays the graphics library's alone.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Libraries SDL tries may say their own piece first; ours is the last line, once.
    const std::string line = "pixelmoor: no graphical display: start it from a desktop session, or set DISPLAY\n";
    // Must come before the substr below: with a shorter text the unsigned subtraction would wrap
    // round and substr would throw.
    ASSERT_GE(err.size(), line.size()) << err;
    EXPECT_EQ(err.substr(err.size() - line.size()), line) << err;
    // find gives the first occurrence, so finding it at the very end proves that the line was not
    // also printed earlier.
    EXPECT_EQ(err.find(line), err.size() - line.size()) << err;
}

// Where no Wayland display can be reached, its library's complaints about
// XDG_RUNTIME_DIR stay away: standard error holds our line alone.
TEST(SdlDevice, NoDisplayWithoutARuntimeFolderSaysOneLine) {
    // Null stands for the variable being unset. The other two are set but unusable, as a runtime
    // folder has to be an absolute path.
    const char* runtimeFolders[] = {nullptr, "", "relative/run"};
    for (const char* runtime : runtimeFolders) {
        SCOPED_TRACE(runtime == nullptr ? "unset" : runtime);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // WAYLAND_SOCKET hands over an already open connection, which the Wayland library would
        // use even without WAYLAND_DISPLAY.
        unsetenv("WAYLAND_SOCKET");
        unsetenv("SDL_VIDEODRIVER");
        if (runtime == nullptr)
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", runtime, 1);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(sdlDevice().openDisplay());
        // The whole text is compared, not just its last line as in the test above, so one extra
        // complaint from a library fails it.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "pixelmoor: no graphical display: start it from a desktop session, or set DISPLAY\n");
    }
}

TEST(SdlDevice, WallClockMillis) {
    // Some time after 2020-01-01 and not in seconds.
    EXPECT_GT(sdlDevice().clockMillis(), 1'577'836'800'000ull);
}

// Runs in a death test's child and tells by exit code which step failed: 2 means a quit was
// pending before the signal, 3 that the signal did not request one, 4 that readKey did not return
// 13 (Enter). raise returns only after the handler has run, so the request can be checked at once.
// With no handler installed the signal would kill the child, which is not an exit with code 0
// either.
void exitWithQuitStateAfter(int signal) {
    Device& device = sdlDevice();
    if (device.quitRequested()) std::_Exit(2);
    std::raise(signal);
    if (!device.quitRequested()) std::_Exit(3);
    // A key loop ends once the program is asked to stop.
    std::_Exit(device.readKey() == 13 ? 0 : 4);
}

// The quit request is made in the child alone, so it cannot leak into the other tests or make the
// SIGINT child leave with code 2.
TEST(SdlDeviceDeathTest, SigtermRequestsQuitWithoutAWindow) {
    EXPECT_EXIT(exitWithQuitStateAfter(SIGTERM), testing::ExitedWithCode(0), "");
}

TEST(SdlDeviceDeathTest, SigintRequestsQuitWithoutAWindow) {
    EXPECT_EXIT(exitWithQuitStateAfter(SIGINT), testing::ExitedWithCode(0), "");
}

// Such a key arrives as two bytes, a zero and then the scan code: the up arrow gives 0, 72.
TEST(SdlDeviceKeys, ScanCodesOfKeysWithoutACharacter) {
    const struct {
        SDL_Keycode key;
        int scan;
    } cases[] = {{SDLK_UP, 72},     {SDLK_DOWN, 80},   {SDLK_LEFT, 75},     {SDLK_RIGHT, 77},
                 {SDLK_HOME, 71},   {SDLK_END, 79},    {SDLK_PAGEUP, 73},   {SDLK_PAGEDOWN, 81},
                 {SDLK_INSERT, 82}, {SDLK_DELETE, 83}, {SDLK_F1, 59},       {SDLK_F2, 60},
                 {SDLK_F3, 61},     {SDLK_F4, 62},     {SDLK_F5, 63},       {SDLK_F6, 64},
                 {SDLK_F7, 65},     {SDLK_F8, 66},     {SDLK_F9, 67},       {SDLK_F10, 68},
                 {SDLK_F12, 134}};
    for (const auto& c : cases) {
        EXPECT_EQ(scanCodeForKey(c.key), c.scan) << SDL_GetKeyName(c.key);
        // F10 has a scan code in the table, 68, but translateKeyDown keeps the key for the window,
        // so the two-byte check does not hold for it.
        if (c.key == SDLK_F10) continue;  // the window's scale key, below
        const KeyPress press = translateKeyDown(c.key, KMOD_NONE);
        EXPECT_FALSE(press.toggleFullScreen);
        EXPECT_FALSE(press.toggleFit);
        ASSERT_EQ(press.count, 2) << SDL_GetKeyName(c.key);
        EXPECT_EQ(press.bytes[0], 0);
        EXPECT_EQ(press.bytes[1], c.scan);
    }
}

// Shift and Ctrl make no difference to F10, and its neighbours F9 and F11 must not switch the
// scale.
TEST(SdlDeviceKeys, F10SwitchesTheScaleAndReachesNoProgram) {
    for (unsigned mod : {unsigned{KMOD_NONE}, unsigned{KMOD_SHIFT}, unsigned{KMOD_CTRL}}) {
        const KeyPress press = translateKeyDown(SDLK_F10, mod);
        EXPECT_TRUE(press.toggleFit) << mod;
        EXPECT_FALSE(press.toggleFullScreen) << mod;
        EXPECT_EQ(press.count, 0) << mod;
    }
    EXPECT_FALSE(translateKeyDown(SDLK_F11, KMOD_NONE).toggleFit);
    EXPECT_FALSE(translateKeyDown(SDLK_F9, KMOD_NONE).toggleFit);
}

// Zero means no scan code. Return is among these because it gives a control byte instead, and F11
// because the window takes it.
TEST(SdlDeviceKeys, OtherKeysHaveNoScanCode) {
    for (SDL_Keycode key : {SDLK_a, SDLK_SPACE, SDLK_1, SDLK_RETURN, SDLK_F11, SDLK_F13, SDLK_LSHIFT,
                            SDLK_KP_8, SDLK_PRINTSCREEN})
        EXPECT_EQ(scanCodeForKey(key), 0) << SDL_GetKeyName(key);
}

// Tried with Num Lock on and off: a key-down byte would come on top of the digit's text, and
// keypad 8 must not turn into an up arrow either.
TEST(SdlDeviceKeys, KeypadDigitsComeOnlyAsText) {
    for (SDL_Keycode key : {SDLK_KP_8, SDLK_KP_2, SDLK_KP_4, SDLK_KP_6, SDLK_KP_0, SDLK_KP_PERIOD}) {
        EXPECT_EQ(translateKeyDown(key, KMOD_NUM).count, 0) << SDL_GetKeyName(key);
        EXPECT_EQ(translateKeyDown(key, KMOD_NONE).count, 0) << SDL_GetKeyName(key);
    }
}

// Shift is held throughout to show that it leaves the byte alone: Shift+Tab is still 9.
TEST(SdlDeviceKeys, ControlKeysGiveOneByte) {
    const struct {
        SDL_Keycode key;
        int byte;
    } cases[] = {{SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_BACKSPACE, 8}, {SDLK_ESCAPE, 27}, {SDLK_TAB, 9}};
    for (const auto& c : cases) {
        const KeyPress press = translateKeyDown(c.key, KMOD_SHIFT);
        EXPECT_FALSE(press.toggleFullScreen);
        ASSERT_EQ(press.count, 1) << SDL_GetKeyName(c.key);
        EXPECT_EQ(press.bytes[0], c.byte);
    }
}

// Either Alt key with Enter switches, and the 13 that Enter otherwise gives is held back.
// Ctrl+Enter does not switch.
TEST(SdlDeviceKeys, FullScreenKeysNeverReachTheProgram) {
    for (const auto& [key, mod] : {std::pair{SDLK_F11, KMOD_NONE}, std::pair{SDLK_F11, KMOD_SHIFT},
                                   std::pair{SDLK_RETURN, KMOD_LALT}, std::pair{SDLK_RETURN, KMOD_RALT},
                                   std::pair{SDLK_KP_ENTER, KMOD_LALT}}) {
        const KeyPress press = translateKeyDown(key, mod);
        EXPECT_TRUE(press.toggleFullScreen) << SDL_GetKeyName(key) << " " << mod;
        EXPECT_EQ(press.count, 0);
    }
    EXPECT_FALSE(translateKeyDown(SDLK_RETURN, KMOD_CTRL).toggleFullScreen);
}

TEST(SdlDeviceKeys, PrintableAndModifierKeysGiveNothingOnKeyDown) {
    // Printable keys arrive as text; a key-down byte as well would double them.
    for (SDL_Keycode key : {SDLK_a, SDLK_z, SDLK_SPACE, SDLK_0, SDLK_SLASH, SDLK_KP_PLUS, SDLK_LSHIFT,
                            SDLK_RSHIFT, SDLK_LCTRL, SDLK_RCTRL, SDLK_LALT, SDLK_RALT, SDLK_LGUI,
                            SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR, SDLK_MODE}) {
        const KeyPress press = translateKeyDown(key, KMOD_NUM);
        EXPECT_EQ(press.count, 0) << SDL_GetKeyName(key);
        EXPECT_FALSE(press.toggleFullScreen);
    }
}

// The accepted range is 32 to 126, tested on both sides of each end. Both bytes of a two-byte
// UTF-8 letter are refused, so no half of one gets through.
TEST(SdlDeviceKeys, TextBytesArePrintableAscii) {
    EXPECT_TRUE(isKeyTextByte(' '));
    EXPECT_TRUE(isKeyTextByte('~'));
    EXPECT_TRUE(isKeyTextByte('a'));
    EXPECT_FALSE(isKeyTextByte(31));
    EXPECT_FALSE(isKeyTextByte(127));
    EXPECT_FALSE(isKeyTextByte(0xC3));  // first byte of a UTF-8 sequence
    EXPECT_FALSE(isKeyTextByte(0xA9));
}

// SDL numbers the middle button 2 and the right one 3, while here right is bit 2 and middle is bit
// 4, so SDL's mask cannot be passed on as it is. The extra buttons are dropped: left, right and X2
// together give 3.
TEST(SdlDeviceMouse, ButtonBits) {
    EXPECT_EQ(buttonBit(SDL_BUTTON_LEFT), 1u);
    EXPECT_EQ(buttonBit(SDL_BUTTON_RIGHT), 2u);
    EXPECT_EQ(buttonBit(SDL_BUTTON_MIDDLE), 4u);
    EXPECT_EQ(buttonBit(SDL_BUTTON_X1), 0u);
    EXPECT_EQ(buttonsFromMask(0), 0u);
    EXPECT_EQ(buttonsFromMask(SDL_BUTTON_LMASK), 1u);
    EXPECT_EQ(buttonsFromMask(SDL_BUTTON_RMASK), 2u);
    EXPECT_EQ(buttonsFromMask(SDL_BUTTON_MMASK), 4u);
    EXPECT_EQ(buttonsFromMask(SDL_BUTTON_LMASK | SDL_BUTTON_RMASK | SDL_BUTTON_X2MASK), 3u);
}

// The scale is the smaller of width / 640 and height / 480, rounded down, and at least 1. At 1919
// by 1440 the height allows 3 but the width falls one pixel short, so it is 2; 320 by 200 would
// round to 0 and gives 1.
TEST(SdlDeviceWindow, LargestWholeScaleThatFits) {
    EXPECT_EQ(windowScale(1280, 1024), 2);
    EXPECT_EQ(windowScale(1920, 1040), 2);
    EXPECT_EQ(windowScale(1919, 1440), 2);
    EXPECT_EQ(windowScale(1920, 1440), 3);
    EXPECT_EQ(windowScale(3840, 2120), 4);
    EXPECT_EQ(windowScale(640, 480), 1);
    EXPECT_EQ(windowScale(1366, 728), 1);
    EXPECT_EQ(windowScale(320, 200), 1);
}

// Arguments are the present time, the first tick and the step. Ticks stay on the grid counted from
// the first one, so a late caller skips the missed ones: at 17005 the next is 17016. Exactly on a
// tick the following one is given, and before the first tick the answer is that tick itself.
TEST(SdlDeviceWindow, NextTickIsStrictlyLater) {
    EXPECT_EQ(nextTickAfter(1000, 1000, 16), 1016);
    EXPECT_EQ(nextTickAfter(1001, 1000, 16), 1016);
    EXPECT_EQ(nextTickAfter(1015, 1000, 16), 1016);
    EXPECT_EQ(nextTickAfter(1016, 1000, 16), 1032);
    EXPECT_EQ(nextTickAfter(1000 + 16 * 1000 + 5, 1000, 16), 1000 + 16 * 1001);
    EXPECT_EQ(nextTickAfter(900, 1000, 16), 1000);
}

}  // namespace

namespace {

// A click that starts and ends between two passes must still be seen, for exactly one pass. A
// second click on a button that the last pass saw down is put off by one pass, so that a release
// shows in between: two quick clicks read 1, 0, 1, 0. This goes by button, so a right click while
// left is held reads 3 at once.
TEST(SdlDeviceClicks, QuickClicksAreSeenByEveryReadingOfOnePassAndCountOnce) {
    struct Pass {
        unsigned pressed;  // presses the window saw before this pass's readings
        unsigned held;     // buttons down at the readings
        bool entryEnded;   // the name entry ended just before the readings
        unsigned seen;     // what each of the pass's two readings reports
    };
    const struct {
        const char* what;
        std::vector<Pass> passes;
    } cases[] = {
        {"one quick click", {{1, 0, false, 1}, {0, 0, false, 0}}},
        {"two quick clicks in successive passes",
         {{1, 0, false, 1}, {1, 0, false, 0}, {0, 0, false, 1}, {0, 0, false, 0}}},
        {"a held press", {{1, 1, false, 1}, {0, 1, false, 1}, {0, 0, false, 0}}},
        {"released and clicked again between two passes", {{1, 1, false, 1}, {1, 0, false, 0}, {0, 0, false, 1}}},
        {"a click on another button meanwhile", {{1, 1, false, 1}, {2, 1, false, 3}, {0, 0, false, 0}}},
        {"a right click", {{2, 0, false, 2}, {0, 0, false, 0}}},
        {"a click made during the name entry", {{1, 0, true, 0}, {0, 0, false, 0}}},
        {"a press held past the name entry", {{1, 1, true, 1}, {0, 0, false, 0}}},
    };
    for (const auto& c : cases) {
        // One latch lasts through all passes of a case, as a delayed click has to survive from one
        // pass to the next.
        ClickLatch latch;
        int pass = 0;
        for (const Pass& p : c.passes) {
            ++pass;
            latchPress(latch, p.pressed);
            // Comes after latching and before reading, so clicks made during the name entry are
            // forgotten. A button still down shows all the same, because held is passed in
            // separately.
            if (p.entryEnded) dropPresses(latch);
            EXPECT_EQ(latchedReading(latch, p.held), p.seen) << c.what << ", pass " << pass << ", first reading";
            // The same value again: a reading must not use the click up, only endPass moves the
            // latch on.
            EXPECT_EQ(latchedReading(latch, p.held), p.seen) << c.what << ", pass " << pass << ", second reading";
            endPass(latch);
        }
    }
}

}  // namespace

// Ctrl on either side works, Shift turns Ctrl+Z into redo and changes nothing for Ctrl+Y, and Alt
// held as well cancels the shortcut. The byte count stays 0 in each case, even for plain Z, whose
// letter comes as text.
TEST(SdlDeviceKeys, UndoAndRedoKeysGiveNoKeyByte) {
    const struct {
        SDL_Keycode key;
        unsigned mod;
        EditKey edit;
    } cases[] = {
        {SDLK_z, KMOD_LCTRL, EditKey::Undo},
        {SDLK_z, KMOD_RCTRL, EditKey::Undo},
        {SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, EditKey::Redo},
        {SDLK_y, KMOD_LCTRL, EditKey::Redo},
        {SDLK_y, KMOD_RCTRL | KMOD_RSHIFT, EditKey::Redo},
        {SDLK_z, KMOD_NONE, EditKey::None},
        {SDLK_z, KMOD_LSHIFT, EditKey::None},
        {SDLK_y, KMOD_LALT, EditKey::None},
        {SDLK_z, KMOD_LCTRL | KMOD_RALT, EditKey::None},
        {SDLK_x, KMOD_LCTRL, EditKey::None},
    };
    for (const auto& c : cases) {
        const KeyPress press = translateKeyDown(c.key, c.mod);
        EXPECT_EQ(press.edit, c.edit) << SDL_GetKeyName(c.key) << " " << c.mod;
        EXPECT_EQ(press.count, 0) << SDL_GetKeyName(c.key) << " " << c.mod;
        EXPECT_FALSE(press.toggleFullScreen || press.toggleFit);
    }
}
