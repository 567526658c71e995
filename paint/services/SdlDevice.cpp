/*
 * Drives an SDL window as the program's screen, keyboard and mouse. wait() sets the pace: it ends
 * the click latch's pass, uploads the framebuffer if it differs from the copy in shown, and
 * handles events until its deadline. handleEvent() fills the key ring, latches button presses and
 * sets needsRepaint; keyWaiting(), readKey() and readMouse() drain the event queue first and then
 * answer from that state. openDisplay() has to succeed before there is a picture or input; without
 * a window wait() still keeps time.
 */
#include "SdlDevice.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>

#include <SDL.h>

#include "Palette.hpp"
#include "StopSignals.hpp"

// Gives the second byte of a two-byte key, the one that follows a 0. A result of 0 means the key
// has none, and translateKeyDown() then leaves the press unfilled.
int scanCodeForKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_UP: return 72;
    case SDLK_DOWN: return 80;
    case SDLK_LEFT: return 75;
    case SDLK_RIGHT: return 77;
    case SDLK_HOME: return 71;
    case SDLK_END: return 79;
    case SDLK_PAGEUP: return 73;
    case SDLK_PAGEDOWN: return 81;
    case SDLK_INSERT: return 82;
    case SDLK_DELETE: return 83;
    case SDLK_F1: return 59;
    case SDLK_F2: return 60;
    case SDLK_F3: return 61;
    case SDLK_F4: return 62;
    case SDLK_F5: return 63;
    case SDLK_F6: return 64;
    case SDLK_F7: return 65;
    case SDLK_F8: return 66;
    case SDLK_F9: return 67;
    case SDLK_F10: return 68;
    case SDLK_F12: return 134;
    // The keypad is left out: whether num lock is on is only SDL's guess, and a
    // wrong guess would give a digit and a cursor key for one press.
    default: return 0;
    }
}

// Printable keys leave the press unfilled, because their characters arrive separately as
// SDL_TEXTINPUT and would otherwise be queued twice. Up gives the bytes 0 and 72, Enter the single
// byte 13.
KeyPress translateKeyDown(SDL_Keycode key, unsigned modifiers) {
    KeyPress press;
    const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    // Tested before the control codes, so that Alt+Enter does not also type a 13.
    if (key == SDLK_F11 || (enter && (modifiers & KMOD_ALT) != 0)) {
        press.toggleFullScreen = true;
        return press;
    }
    int control = -1;
    if (enter) control = 13;
    else if (key == SDLK_BACKSPACE) control = 8;
    else if (key == SDLK_ESCAPE) control = 27;
    else if (key == SDLK_TAB) control = 9;
    if (control >= 0) {
        press.count = 1;
        press.bytes[0] = static_cast<std::uint8_t>(control);
        return press;
    }
    const int scan = scanCodeForKey(key);
    if (scan != 0) {
        press.count = 2;
        press.bytes[0] = 0;
        press.bytes[1] = static_cast<std::uint8_t>(scan);
    }
    return press;
}

// Keeps to printable ASCII. In UTF-8 the bytes of a character beyond ASCII are 128 or more, so an
// accented letter is dropped whole instead of leaving stray bytes.
bool isKeyTextByte(unsigned char c) { return c >= 32 && c <= 126; }

unsigned buttonBit(int sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
    }
}

// The bits must match those of buttonBit(), since latchedReading() combines held buttons from here
// with presses from there.
unsigned buttonsFromMask(std::uint32_t sdlMask) {
    unsigned bits = 0;
    if (sdlMask & SDL_BUTTON_LMASK) bits |= 1;
    if (sdlMask & SDL_BUTTON_RMASK) bits |= 2;
    if (sdlMask & SDL_BUTTON_MMASK) bits |= 4;
    return bits;
}

// The largest whole factor at which the picture fits both ways: 1920 x 1040 gives min(3, 2) = 2, a
// window of 1280 x 960. A display smaller than the picture still gets 1.
int windowScale(int usableWidth, int usableHeight) {
    return std::max(1, std::min(usableWidth / kScreenWidth, usableHeight / kScreenHeight));
}

// The result lies strictly after now, even when now is itself on a tick: origin 100 and period 10
// give 130 for 120 as well as for 129. Counting from a fixed origin keeps late wakeups from adding
// up.
std::int64_t nextTickAfter(std::int64_t now, std::int64_t origin, std::int64_t period) {
    if (now < origin) return origin;
    return origin + ((now - origin) / period + 1) * period;
}

void latchPress(ClickLatch& latch, unsigned bits) { latch.pressed |= bits; }

// Joins held buttons with latched presses, so a click that began and ended between two readings
// still shows. A quick press of a button that was down in the previous pass is held back, so that
// the caller sees it up in between and can tell two clicks apart. With lastPassDown = 1, pressed =
// 1 and held = 0 the reading is 0; endPass() then clears lastPassDown but keeps the press, and the
// next reading is 1.
unsigned latchedReading(ClickLatch& latch, unsigned held) {
    const unsigned quick = latch.pressed & ~held;
    const unsigned heldBack = quick & latch.lastPassDown;
    const unsigned reading = held | (latch.pressed & ~heldBack);
    latch.shownDown |= reading;
    return reading;
}

// Presses that were shown are spent, while those held back stay for the next pass. shownDown is
// cleared last because both lines before it need it.
void endPass(ClickLatch& latch) {
    latch.pressed &= ~latch.shownDown;
    latch.lastPassDown = latch.shownDown;
    latch.shownDown = 0;
}

void dropPresses(ClickLatch& latch) { latch.pressed = 0; }

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int64_t kTickNanos = 1'000'000'000 / 60;

std::int64_t nanosOf(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

struct SdlDevice final : Device {
    SdlDevice() : clockOrigin(nanosOf(Clock::now())) {
        // Done before SDL starts: SDL takes over SIGINT and SIGTERM only where they still have the
        // default action.
        installStopSignals();
        // Standard palette: index 34 shows as 8000FF.
        for (int i = 0; i < 256; ++i) {
            const Rgb c = displayColor(static_cast<std::uint8_t>(i));
            argbOfIndex[i] = 0xFF000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
        }
    }
    bool openDisplay() override;
    bool displayPresent() override;
    void setTextEntry(bool on) override;
    void closeDisplay() override;
    bool mousePresent() override { return true; }
    MouseReading readMouse() override;
    bool keyWaiting() override;
    int readKey() override;
    void wait(const Framebuffer& screen, unsigned ms) override;
    bool quitRequested() override { return windowClosed || stopSignalReceived() != 0; }
    std::uint64_t clockMillis() override {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count());
    }

private:
    void handleEvent(const SDL_Event& event);
    void drainEvents();
    // Handles events until the deadline; with `untilKey`, also stops once a key byte waits.
    void handleEventsUntil(std::int64_t deadline, bool untilKey);
    void upload(const Framebuffer& screen);
    void present();
    bool createTexture();
    void toggleFullScreen();
    void pushKeyBytes(const std::uint8_t* bytes, int count);

    bool sdlStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::unique_ptr<std::uint32_t[]> argbPixels;
    std::unique_ptr<Framebuffer> shown;  // what the texture holds
    // False until the first upload; until then the content of shown means nothing, and wait()
    // uploads without comparing.
    bool shownValid = false;
    bool needsRepaint = false;
    bool windowClosed = false;
    bool textEntry = false;
    ClickLatch clicks;
    std::array<std::uint32_t, 256> argbOfIndex{};
    std::int64_t clockOrigin;

    // Key bytes; a two-byte key is queued whole or not at all.
    static constexpr int kKeyRingSize = 128;
    std::array<std::uint8_t, kKeyRingSize> keyRing{};
    int keyHead = 0;
    int keyCount = 0;
};

namespace {
bool showsNothing(const char* driver) {
    // Without a display SDL falls back to drivers that show nothing.
    const std::string_view name = driver != nullptr ? driver : "";
    return name.empty() || name == "offscreen" || name == "dummy" || name == "evdev";
}
}  // namespace

bool SdlDevice::displayPresent() {
    if (window != nullptr) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const bool present = !showsNothing(SDL_GetCurrentVideoDriver());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!sdlStarted) SDL_Quit();
    return present;
}

// Events still queued are handled under the old setting and the ring is then emptied, so no typing
// carries across the switch. On leaving text entry, clicks latched meanwhile are dropped too.
void SdlDevice::setTextEntry(bool on) {
    drainEvents();
    textEntry = on;
    keyHead = keyCount = 0;
    if (!on) dropPresses(clicks);
}

bool SdlDevice::openDisplay() {
    if (window != nullptr) return true;
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // A paint program sitting idle should not keep the screen saver away.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    // Set before the driver check, because closeDisplay() returns at once while this is false and
    // would leave SDL running.
    sdlStarted = true;
    if (showsNothing(SDL_GetCurrentVideoDriver())) {
        closeDisplay();
        return false;
    }
    SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, kScreenWidth, kScreenHeight};
    const int scale = windowScale(usable.w, usable.h);
    window = SDL_CreateWindow("Pixelmoor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
    if (window != nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
    // If the window could not be made, renderer is still null, so this one test covers window,
    // renderer, logical size and texture. closeDisplay() then frees whatever exists.
    if (renderer == nullptr || SDL_RenderSetLogicalSize(renderer, kScreenWidth, kScreenHeight) != 0 ||
        !createTexture()) {
        closeDisplay();
        return false;
    }
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    SDL_SetWindowMinimumSize(window, kScreenWidth, kScreenHeight);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    argbPixels = std::make_unique<std::uint32_t[]>(kScreenWidth * kScreenHeight);
    shown = std::make_unique<Framebuffer>();
    shownValid = false;
    windowClosed = false;
    clicks = ClickLatch{};
    keyHead = keyCount = 0;
    // Black until the program shows its first frame.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    return true;
}

bool SdlDevice::createTexture() {
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                kScreenWidth, kScreenHeight);
    return texture != nullptr;
}

// Works after a partial open and may be called twice. The texture goes first and the window last,
// since a texture belongs to its renderer and a renderer to its window.
void SdlDevice::closeDisplay() {
    if (!sdlStarted) return;
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    argbPixels.reset();
    shown.reset();
    shownValid = false;
    SDL_Quit();
    sdlStarted = false;
}

void SdlDevice::pushKeyBytes(const std::uint8_t* bytes, int count) {
    // Keys typed while no name entry runs would become the next name.
    if (!textEntry) return;
    if (keyCount + count > kKeyRingSize) return;  // full: the key is lost
    for (int i = 0; i < count; ++i) {
        keyRing[(keyHead + keyCount) % kKeyRingSize] = bytes[i];
        ++keyCount;
    }
}

void SdlDevice::toggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    needsRepaint = true;
}

void SdlDevice::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        windowClosed = true;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: windowClosed = true; break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: needsRepaint = true; break;
        default: break;
        }
        break;
    case SDL_KEYDOWN: {
        const KeyPress press = translateKeyDown(event.key.keysym.sym, event.key.keysym.mod);
        if (press.toggleFullScreen) {
            // A key held down repeats, and acting on the repeats would flip the window back and
            // forth.
            if (event.key.repeat == 0) toggleFullScreen();
        } else {
            pushKeyBytes(press.bytes, press.count);
        }
        break;
    }
    case SDL_TEXTINPUT:
        for (const char* p = event.text.text; *p != '\0'; ++p) {
            const auto c = static_cast<std::uint8_t>(*p);
            if (isKeyTextByte(c)) pushKeyBytes(&c, 1);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        latchPress(clicks, buttonBit(event.button.button));
        break;
    case SDL_RENDER_TARGETS_RESET:
        needsRepaint = true;
        break;
    case SDL_RENDER_DEVICE_RESET:
        // The texture went with the old device.
        if (texture != nullptr) SDL_DestroyTexture(texture);
        texture = nullptr;
        // The copy in shown still holds the last frame, so the new texture is filled without
        // waiting for the program to draw again.
        if (createTexture() && shownValid) upload(*shown);
        needsRepaint = true;
        break;
    default:
        break;
    }
}

void SdlDevice::drainEvents() {
    if (window == nullptr) return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) handleEvent(event);
}

// Painting comes before the deadline test, so a frame that wait() has just uploaded is presented
// even when time is already up. After one event wakes the loop, drainEvents() takes the others,
// and a single repaint serves them together.
void SdlDevice::handleEventsUntil(std::int64_t deadline, bool untilKey) {
    for (;;) {
        if (needsRepaint) present();
        if (untilKey && (keyCount > 0 || quitRequested())) return;
        const std::int64_t now = nanosOf(Clock::now());
        if (now >= deadline) return;
        if (window == nullptr) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(deadline - now));
            return;
        }
        // Rounded up: waking early would only spin on a timeout of 0.
        const int timeoutMs = static_cast<int>((deadline - now + 999'999) / 1'000'000);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, timeoutMs) != 0) {
            handleEvent(event);
            drainEvents();
        }
    }
}

void SdlDevice::upload(const Framebuffer& screen) {
    if (texture == nullptr) return;
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) argbPixels[i] = argbOfIndex[screen.pixels[i]];
    SDL_UpdateTexture(texture, nullptr, argbPixels.get(), kScreenWidth * 4);
    // After a device reset the screen passed in is shown itself, and memcpy must not get
    // overlapping buffers.
    if (&screen != shown.get()) std::memcpy(shown->pixels, screen.pixels, sizeof screen.pixels);
    shownValid = true;
}

void SdlDevice::present() {
    needsRepaint = false;
    SDL_RenderClear(renderer);  // the letterbox bars
    if (texture != nullptr && shownValid) SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

// Lasts until the next tick or for ms, whichever ends later: 0 waits at most about 16.7 ms, while
// 100 waits the full 100 ms and is not rounded to a tick. A request to quit does not cut it short.
void SdlDevice::wait(const Framebuffer& screen, unsigned ms) {
    const std::int64_t start = nanosOf(Clock::now());
    const std::int64_t deadline =
        std::max(nextTickAfter(start, clockOrigin, kTickNanos), start + std::int64_t{ms} * 1'000'000);
    // Presses handled from here on belong to the next pass.
    endPass(clicks);
    if (window != nullptr) {
        drainEvents();
        // Presenting an unchanged screen would cost most of the idle time.
        if (!shownValid || std::memcmp(shown->pixels, screen.pixels, sizeof screen.pixels) != 0) {
            upload(screen);
            needsRepaint = true;
        }
    }
    handleEventsUntil(deadline, false);
}

MouseReading SdlDevice::readMouse() {
    MouseReading reading;
    if (window == nullptr) return reading;
    drainEvents();
    int wx = 0, wy = 0;
    const std::uint32_t mask = SDL_GetMouseState(&wx, &wy);
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(renderer, wx, wy, &lx, &ly);
    // A pointer over the letterbox bars maps outside the picture and is moved to the nearest edge:
    // 640 becomes 639, and -12 becomes 0.
    reading.x = std::clamp(static_cast<int>(std::floor(lx)), 0, kScreenWidth - 1);
    reading.y = std::clamp(static_cast<int>(std::floor(ly)), 0, kScreenHeight - 1);
    reading.buttons = latchedReading(clicks, buttonsFromMask(mask));
    return reading;
}

bool SdlDevice::keyWaiting() {
    drainEvents();
    return keyCount > 0;
}

int SdlDevice::readKey() {
    drainEvents();
    // Waits one tick at a time, because a stop signal handled by StopSignals sets a flag without
    // queueing an SDL event, and quitRequested() has to be asked again. Text entry should be on:
    // while it is off no key is queued, and this waits until the program is told to quit.
    while (keyCount == 0 && !quitRequested()) {
        handleEventsUntil(nextTickAfter(nanosOf(Clock::now()), clockOrigin, kTickNanos), true);
    }
    if (keyCount == 0) return 13;  // quitting: ends the caller's key loop
    const int byte = keyRing[keyHead];
    keyHead = (keyHead + 1) % kKeyRingSize;
    --keyCount;
    return byte;
}

}  // namespace

// Made at the first call and never deleted, so the reference stays valid while exit handlers run.
Device& sdlDevice() {
    static SdlDevice& device = *new SdlDevice;
    return device;
}
