/*
 * Shows the program's 256-colour picture in an SDL window and turns SDL events into key bytes,
 * undo and redo keys and mouse readings. Handling an event fills the key and edit rings, latches
 * clicks or sets flags; the read methods later hand the results to the caller. A changed frame
 * goes through changedRects and uploadRects, which bring the texture and `shown` up to date
 * together, and then to the window by presentRects or present. Drawing and input need a successful
 * openDisplay, and after closeDisplay the window can be opened again. The caller's pass ends in
 * wait, which keeps to a 60 per second grid and moves the click latch on.
 */
#include "SdlDevice.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <SDL.h>

#include "Palette.hpp"
#include "StopSignals.hpp"
#include "RendererProbe.hpp"
#include "WindowIcon.hpp"
#include "WindowManager.hpp"
#include "WindowPresenter.hpp"
#include "WindowSettings.hpp"

namespace pixelmoor {

// A key without an entry gives 0, which translateKeyDown takes as "queue no bytes". So 0 can never
// serve as a real code here.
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

// The checks run from special to general: Alt+Enter has to be caught as the full screen switch
// before Enter is turned into byte 13, and F10 before the scan code table, which lists it too.
KeyPress translateKeyDown(SDL_Keycode key, unsigned modifiers) {
    KeyPress press;
    const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    if (key == SDLK_F11 || (enter && (modifiers & KMOD_ALT) != 0)) {
        press.toggleFullScreen = true;
        return press;
    }
    if (key == SDLK_F10) {
        press.toggleFit = true;
        return press;
    }
    // Ctrl+Z is undo; Ctrl+Y and Ctrl+Shift+Z are redo. With Alt held as well the combination is
    // not an edit key.
    if ((modifiers & KMOD_CTRL) != 0 && (modifiers & KMOD_ALT) == 0 && (key == SDLK_z || key == SDLK_y)) {
        press.edit = key == SDLK_y || (modifiers & KMOD_SHIFT) != 0 ? EditKey::Redo : EditKey::Undo;
        return press;
    }
    // -1 stands for "not a control key", as the byte values themselves are all positive.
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
    // Extended keys are two bytes, a 0 and then the scan code: Up becomes 0, 72. A letter gets no
    // bytes here, because its text arrives separately as SDL_TEXTINPUT and would otherwise count
    // twice.
    if (scan != 0) {
        press.count = 2;
        press.bytes[0] = 0;
        press.bytes[1] = static_cast<std::uint8_t>(scan);
    }
    return press;
}

// Printable ASCII only. The bytes of a longer UTF-8 character are all 128 or more, so an accented
// letter is dropped whole and leaves no stray bytes.
bool isKeyTextByte(unsigned char c) { return c >= 32 && c <= 126; }

// The bits must agree with buttonsFromMask, since the latch combines pressed bits from here with
// held bits from there. SDL's own numbers do not fit: it counts middle as 2 and right as 3. Other
// buttons give 0, which latches nothing.
unsigned buttonBit(int sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
    }
}

unsigned buttonsFromMask(std::uint32_t sdlMask) {
    unsigned bits = 0;
    if (sdlMask & SDL_BUTTON_LMASK) bits |= 1;
    if (sdlMask & SDL_BUTTON_RMASK) bits |= 2;
    if (sdlMask & SDL_BUTTON_MMASK) bits |= 4;
    return bits;
}

int windowScale(int usableWidth, int usableHeight) {
    return std::max(1, std::min(usableWidth / kScreenWidth, usableHeight / kScreenHeight));
}

// The result is strictly later than `now` once the origin is reached, so a caller standing exactly
// on a tick still waits a whole period. With origin 100 and period 10, both 120 and 125 give 130.
// The period must not be 0.
std::int64_t nextTickAfter(std::int64_t now, std::int64_t origin, std::int64_t period) {
    if (now < origin) return origin;
    return origin + ((now - origin) / period + 1) * period;
}

void latchPress(ClickLatch& latch, unsigned bits) { latch.pressed |= bits; }

// A click that began and ended between two readings is still reported as down. If the last pass
// already showed that button down, the new click is held back for one pass, so that the caller
// sees it up in between. Example: lastPassDown 1, pressed 1, held 0 reads 0; after endPass
// lastPassDown is 0 and the same press reads 1.
unsigned latchedReading(ClickLatch& latch, unsigned held) {
    const unsigned quick = latch.pressed & ~held;
    const unsigned heldBack = quick & latch.lastPassDown;
    const unsigned reading = held | (latch.pressed & ~heldBack);
    latch.shownDown |= reading;
    return reading;
}

// Only presses that some reading of this pass has shown are forgotten; one that was held back, or
// never read, stays for the next pass. shownDown is cleared last because both lines above need it.
void endPass(ClickLatch& latch) {
    latch.pressed &= ~latch.shownDown;
    latch.lastPassDown = latch.shownDown;
    latch.shownDown = 0;
}

void dropPresses(ClickLatch& latch) { latch.pressed = 0; }

namespace {

using Clock = std::chrono::steady_clock;
// Whole nanoseconds, so a tick is 16,666,666 ns, a hair under a sixtieth of a second.
constexpr std::int64_t kTickNanos = 1'000'000'000 / 60;

// Counts on the steady clock, so setting the system time cannot stretch or cut short a deadline.
std::int64_t nanosOf(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// Window, renderer and texture are plain pointers released by closeDisplay; there is no destructor
// that would do it.
struct SdlDevice final : Device {
    SdlDevice() : clockOrigin(nanosOf(Clock::now())) {
        installStopSignals();
        // Standard palette: index 34 shows as 8000FF.
        for (int i = 0; i < 256; ++i) {
            const Rgb c = displayColor(static_cast<std::uint8_t>(i));
            // Alpha is always full, and the layout is that of the texture's ARGB8888 format: red
            // 128, green 0, blue 255 becomes 0xFF8000FF.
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
    EditKey readEditKey() override;
    void wait(const Framebuffer& screen, unsigned ms) override;
    void keepAlive(const Framebuffer& screen) override;
    void showFailure(const std::string& text) override;
    // Stays true after the window was closed until openDisplay clears the flag.
    bool quitRequested() override { return windowClosed || stopSignalReceived() != 0; }
    // Wall clock time, unlike the steady clock behind the deadlines: it can jump when the system
    // time is set, so no waiting is based on it.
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
    void uploadRects(const Framebuffer& screen, int count);
    void present();
    void presentRects(int count);
    bool createTexture();
    bool createRenderer(bool openGl);
    void setWindowIcon();
    void toggleFullScreen();
    void toggleFit();
    bool hasWindowManager();
    void updateViewport();
    void showSystemPointerOutside(int windowX, int windowY);
    // Window pixels to the renderer's output pixels (they differ on a high-density screen).
    ScreenPoint outputPoint(int windowX, int windowY) const;
    void pushKeyBytes(const std::uint8_t* bytes, int count);
    void showScreen(const Framebuffer& screen);

    bool sdlStarted = false;
    // A release may have happened where the window did not see it (focus lost,
    // minimised, hidden): the buttons are asked of the system until SDL agrees.
    bool buttonsStale = false;
    // Lets a button release tell whether its press was ever reported to the caller.
    unsigned reportedButtons = 0;  // the buttons of the last reading
    // The software renderer draws into the window's own surface, which keeps what
    // it was given: then only the changed rectangles are drawn again.
    bool softwareRenderer = false;
    bool fitMode = false;
    std::string settingsPath;
    // Drawing and pointer mapping both go by this rectangle, so updateViewport must run after each
    // change of size or fit mode.
    ScreenRect viewport{0, 0, kScreenWidth, kScreenHeight};  // picture in output pixels
    int outputWidth = kScreenWidth, outputHeight = kScreenHeight;
    int windowWidth = kScreenWidth, windowHeight = kScreenHeight;
    int systemPointerShown = -1;  // unknown at first
    // Full screen done by the program itself, where no window manager does it.
    bool plainFullScreen = false;
    // Meaningful only while plainFullScreen is set: where the window goes back to.
    SDL_Rect windowedPlace{0, 0, kScreenWidth, kScreenHeight};
    // Filled by changedRects in showScreen and read straight after by uploadRects and
    // presentRects; the count is passed along separately.
    ScreenRect rects[kMaxChangedRects];
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::unique_ptr<std::uint32_t[]> argbPixels;
    std::unique_ptr<Framebuffer> shown;  // what the texture holds
    // While false, `shown` cannot be compared against, and the next frame is uploaded whole.
    bool shownValid = false;
    // Asks for a full redraw. Events set it and present clears it, so several events in a row cost
    // one redraw.
    bool needsRepaint = false;
    bool windowClosed = false;
    bool textEntry = false;
    ClickLatch clicks;
    std::array<std::uint32_t, 256> argbOfIndex{};
    std::int64_t clockOrigin;

    // Key bytes; a two-byte key is queued whole or not at all.
    static constexpr int kKeyRingSize = 128;
    // The oldest byte is at keyHead, and a new one goes to (keyHead + keyCount) % kKeyRingSize.
    // The edit ring works the same way.
    std::array<std::uint8_t, kKeyRingSize> keyRing{};
    int keyHead = 0;
    int keyCount = 0;
    static constexpr int kEditRingSize = 16;
    std::array<EditKey, kEditRingSize> editRing{};
    int editHead = 0;
    int editCount = 0;
};

namespace {
bool showsNothing(const char* driver) {
    // Without a display SDL falls back to drivers that show nothing.
    const std::string_view name = driver != nullptr ? driver : "";
    return name.empty() || name == "offscreen" || name == "dummy" || name == "evdev";
}
}  // namespace

// Starts SDL's video only long enough to read which driver it picked. An open window is answer
// enough and must not be disturbed.
bool SdlDevice::displayPresent() {
    if (window != nullptr) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const bool present = !showsNothing(SDL_GetCurrentVideoDriver());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!sdlStarted) SDL_Quit();
    return present;
}

void SdlDevice::setTextEntry(bool on) {
    // Events still pending are handled under the old mode first; otherwise keys typed before the
    // switch would land in the new one.
    drainEvents();
    textEntry = on;
    if (window != nullptr) {
        int wx = 0, wy = 0;
        SDL_GetMouseState(&wx, &wy);
        showSystemPointerOutside(wx, wy);
    }
    // Both queues start empty in the new mode, so no key crosses over. Clicks made during text
    // entry are dropped when it ends, but those waiting when it begins are kept.
    keyHead = keyCount = 0;
    editHead = editCount = 0;
    if (!on) dropPresses(clicks);
}

// A renderer the user asked for by SDL's own hint (SDL_RENDER_DRIVER) is taken as it is.
const char* askedRenderer() {
    // An empty hint counts as none.
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return asked != nullptr && asked[0] != '\0' ? asked : nullptr;
}

// Calling it with the window already open changes nothing. Failures after SDL has started go
// through closeDisplay, so a later call begins afresh.
bool SdlDevice::openDisplay() {
    if (window != nullptr) return true;
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Nearest pixel scaling keeps the picture's pixels sharp. SDL reads this hint when a texture
    // is created, so it has to be set before createTexture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // A paint program sitting idle should not keep the screen saver away.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Has to come before SDL's first attempt at a Wayland display, or the message is already
    // printed.
    quietUnreachableWayland();
    const auto noDisplay = [] {
        std::fputs("pixelmoor: no graphical display: start it from a desktop session, or set DISPLAY\n", stderr);
        return false;
    };
    // OpenGL on the CPU (a machine without a graphics chip, a VM, remote X) costs
    // several times what the software renderer does for the same picture. Asked
    // before SDL starts here, so that the child shares no connection with us.
    const char* asked = askedRenderer();
    // The prefix also matches "opengles" and "opengles2", which need an OpenGL window too. A
    // renderer asked for by hint skips the probe and its child process.
    const bool openGl = asked != nullptr ? std::string_view(asked).starts_with("opengl")
                                         : probeOpenGl() == OpenGlKind::hardware;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return noDisplay();
    // Set before the driver check, because closeDisplay does nothing while this is false.
    sdlStarted = true;
    if (showsNothing(SDL_GetCurrentVideoDriver())) {
        closeDisplay();
        return noDisplay();
    }
    settingsPath = windowSettingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    // Read before updateViewport runs below, which places the picture by it.
    fitMode = readFitSetting(settingsPath);
    SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
    // Without usable bounds the picture's own size is assumed, which gives scale 1.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, kScreenWidth, kScreenHeight};
    const int scale = windowScale(usable.w, usable.h);
    // Ready for OpenGL from the start where it is used: SDL would otherwise make
    // the window anew for its renderer.
    const std::uint32_t flags = SDL_WINDOW_RESIZABLE | (openGl ? SDL_WINDOW_OPENGL : 0);
    // Hidden until icon and minimum size are set, so the user does not see it change.
    window = SDL_CreateWindow("Pixelmoor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                              kScreenHeight * scale, flags | SDL_WINDOW_HIDDEN);
    if (window == nullptr || !createRenderer(openGl) || !createTexture()) {
        closeDisplay();
        return false;
    }
    setWindowIcon();
    SDL_SetWindowMinimumSize(window, kScreenWidth, kScreenHeight);
    SDL_ShowWindow(window);
    updateViewport();
    // Forces the next call to set the pointer, whatever an earlier window left behind.
    systemPointerShown = -1;
    showSystemPointerOutside(-1, -1);
    // Text events stay on for the window's whole life; pushKeyBytes discards them outside text
    // entry.
    SDL_StartTextInput();
    argbPixels = std::make_unique<std::uint32_t[]>(kScreenWidth * kScreenHeight);
    shown = std::make_unique<Framebuffer>();
    shownValid = false;
    windowClosed = false;
    clicks = ClickLatch{};
    keyHead = keyCount = 0;
    editHead = editCount = 0;
    // Black until the program shows its first frame.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    return true;
}

// With a renderer asked for by hint, failure is final. Otherwise OpenGL is tried if the probe
// found hardware, and the software renderer takes over when that fails or was not tried.
bool SdlDevice::createRenderer(bool openGl) {
    if (askedRenderer() != nullptr) {
        renderer = SDL_CreateRenderer(window, -1, 0);
    } else {
        if (openGl) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (renderer == nullptr) {
            // Also the window's surface is then plain memory shown by the display
            // server, not a texture of a software OpenGL.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (renderer == nullptr) return false;
    SDL_RendererInfo info{};
    // Read back from the renderer, as neither the hint nor the fallback tells which kind was
    // really made. If SDL cannot say, it counts as not software, and presentRects redraws whole
    // frames.
    softwareRenderer = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    return true;
}

// The surface only borrows the icon's bytes, and SDL keeps its own copy of the icon, so the
// surface can be freed at once. Failure costs just the icon.
void SdlDevice::setWindowIcon() {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(kWindowIconRgba),
                                                           kWindowIconSize, kWindowIconSize, 32,
                                                           kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

void SdlDevice::updateViewport() {
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    // When the output size is unknown, one window pixel is taken as one output pixel.
    if (SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight) != 0) {
        outputWidth = windowWidth;
        outputHeight = windowHeight;
    }
    viewport = pictureViewport(outputWidth, outputHeight, fitMode);
}

// On a window 800 wide with an output of 1600, x 100 becomes 200. The product is taken in 64 bits
// so that it cannot overflow, and a window size of 0 leaves the coordinate as it is instead of
// dividing by it.
ScreenPoint SdlDevice::outputPoint(int windowX, int windowY) const {
    const std::int64_t ox = windowWidth > 0 ? std::int64_t{windowX} * outputWidth / windowWidth : windowX;
    const std::int64_t oy = windowHeight > 0 ? std::int64_t{windowY} * outputHeight / windowHeight : windowY;
    return {static_cast<int>(ox), static_cast<int>(oy)};
}

void SdlDevice::showSystemPointerOutside(int windowX, int windowY) {
    const ScreenPoint at = outputPoint(windowX, windowY);
    // While the name entry has the keyboard the editor's glyph stands still: the
    // system pointer shows that the program is alive.
    const int wanted = textEntry || !isOverPicture(at.x, at.y, viewport) ? 1 : 0;
    // readMouse comes here at every reading; SDL is called only when the answer changes.
    if (wanted == systemPointerShown) return;
    SDL_ShowCursor(wanted != 0 ? SDL_ENABLE : SDL_DISABLE);
    systemPointerShown = wanted;
}

bool SdlDevice::createTexture() {
    // Streaming access is what allows uploadRects to lock parts of the texture.
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                kScreenWidth, kScreenHeight);
    return texture != nullptr;
}

// Goes in reverse order of creation, as the texture belongs to the renderer and the renderer to
// the window. The pointers must become null: openDisplay takes a window that is set as open, and
// createRenderer tries software only while there is no renderer.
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
    // With 127 bytes waiting a one-byte key still fits, but a two-byte key is dropped whole; half
    // of it would make the reader misread what follows.
    if (keyCount + count > kKeyRingSize) return;  // full: the key is lost
    for (int i = 0; i < count; ++i) {
        keyRing[(keyHead + keyCount) % kKeyRingSize] = bytes[i];
        ++keyCount;
    }
}

bool SdlDevice::hasWindowManager() { return windowManagerRuns(window); }

void SdlDevice::toggleFullScreen() {
    // Checked first, because in this mode SDL's own full screen flag is not set and the window
    // would be taken for a windowed one.
    if (plainFullScreen) {
        plainFullScreen = false;
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, windowedPlace.w, windowedPlace.h);
        SDL_SetWindowPosition(window, windowedPlace.x, windowedPlace.y);
    } else if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(window, 0);
    } else if (hasWindowManager()) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // Nobody would act on SDL's request: cover the display with the window itself.
        const int index = std::max(0, SDL_GetWindowDisplayIndex(window));
        SDL_Rect bounds;
        // Nothing has been changed yet, so the window simply stays as it was.
        if (SDL_GetDisplayBounds(index, &bounds) != 0) return;
        // The place must be saved before border, position and size change, or the way back would
        // lead to the full screen size.
        SDL_GetWindowPosition(window, &windowedPlace.x, &windowedPlace.y);
        SDL_GetWindowSize(window, &windowedPlace.w, &windowedPlace.h);
        plainFullScreen = true;
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
        SDL_RaiseWindow(window);
    }
    updateViewport();
    needsRepaint = true;
}

void SdlDevice::toggleFit() {
    fitMode = !fitMode;
    updateViewport();
    needsRepaint = true;
    // The new mode holds for this session even if it cannot be saved; an empty text means it was
    // written.
    const std::string why = writeFitSetting(settingsPath, fitMode);
    if (!why.empty()) {
        std::fprintf(stderr, "pixelmoor: cannot keep the scale setting in %s: %s\n", settingsPath.c_str(),
                     why.c_str());
    }
}

void SdlDevice::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        windowClosed = true;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: windowClosed = true; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            buttonsStale = true;
            updateViewport();
            needsRepaint = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED: needsRepaint = true; break;
        case SDL_WINDOWEVENT_SHOWN:
            needsRepaint = true;
            buttonsStale = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE: buttonsStale = true; break;
        default: break;
        }
        break;
    case SDL_KEYDOWN: {
        const KeyPress press = translateKeyDown(event.key.keysym.sym, event.key.keysym.mod);
        if (press.toggleFullScreen) {
            // Key repeat is ignored, or holding the key would flip the mode back and forth.
            if (event.key.repeat == 0) toggleFullScreen();
        } else if (press.toggleFit) {
            if (event.key.repeat == 0) toggleFit();
        } else if (press.edit != EditKey::None) {
            // Edit keys count only outside text entry, the reverse of pushKeyBytes. When the ring
            // is full the new key is lost.
            if (!textEntry && editCount < kEditRingSize) editRing[(editHead + editCount++) % kEditRingSize] = press.edit;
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
        // Latched here because the button may be up again before the next readMouse.
        latchPress(clicks, buttonBit(event.button.button));
        break;
    case SDL_MOUSEBUTTONUP:
        // SDL still held the button from a release it missed, so it dropped the
        // press of this click: the click counts all the same.
        if (buttonsStale && (reportedButtons & buttonBit(event.button.button)) == 0)
            latchPress(clicks, buttonBit(event.button.button));
        break;
    case SDL_RENDER_TARGETS_RESET:
        needsRepaint = true;
        break;
    case SDL_RENDER_DEVICE_RESET:
        // The texture went with the old device.
        if (texture != nullptr) SDL_DestroyTexture(texture);
        // If creating the new texture fails, this stays null, and upload and present then skip it.
        texture = nullptr;
        // `shown` still holds the picture in main memory, so the new texture can be filled without
        // the caller's frame.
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

// The repaint comes before the deadline test, so even a deadline already reached, as keepAlive
// passes, still brings a pending redraw to the window.
void SdlDevice::handleEventsUntil(std::int64_t deadline, bool untilKey) {
    for (;;) {
        if (needsRepaint) present();
        if (untilKey && (keyCount > 0 || quitRequested())) return;
        const std::int64_t now = nanosOf(Clock::now());
        if (now >= deadline) return;
        if (window == nullptr) {
            // No events can arrive without a window, so the rest of the time is slept in one go.
            std::this_thread::sleep_for(std::chrono::nanoseconds(deadline - now));
            return;
        }
        // Rounded up: waking early would only spin on a timeout of 0.
        const int timeoutMs = static_cast<int>((deadline - now + 999'999) / 1'000'000);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, timeoutMs) != 0) {
            handleEvent(event);
            // Takes everything else that is waiting before the loop repaints, so dragging the
            // window's edge does not cost a redraw for each event.
            drainEvents();
        }
    }
}

void SdlDevice::upload(const Framebuffer& screen) {
    if (texture == nullptr) return;
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) argbPixels[i] = argbOfIndex[screen.pixels[i]];
    SDL_UpdateTexture(texture, nullptr, argbPixels.get(), kScreenWidth * 4);
    // After a device reset the source is `shown` itself, and memcpy must not be given the same
    // memory twice.
    if (&screen != shown.get()) std::memcpy(shown->pixels, screen.pixels, sizeof screen.pixels);
    shownValid = true;
}

void SdlDevice::uploadRects(const Framebuffer& screen, int count) {
    if (texture == nullptr) return;
    for (int r = 0; r < count; ++r) {
        const ScreenRect& rect = rects[r];
        const SDL_Rect area{rect.x, rect.y, rect.w, rect.h};
        void* pixels = nullptr;
        int pitch = 0;
        // A rectangle that cannot be locked is left out of `shown` too, so the next comparison
        // finds it changed and tries again.
        if (SDL_LockTexture(texture, &area, &pixels, &pitch) != 0) continue;
        for (int y = 0; y < rect.h; ++y) {
            const std::size_t from = std::size_t(rect.y + y) * kScreenWidth + rect.x;
            // Rows are stepped by pitch in bytes, which may be more than the width times 4.
            auto* to = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + std::size_t(y) * pitch);
            for (int x = 0; x < rect.w; ++x) to[x] = argbOfIndex[screen.pixels[from + x]];
            // Keeps `shown` equal to the texture; otherwise the same pixels would be reported as
            // changed in every frame.
            std::memcpy(shown->pixels + from, screen.pixels + from, std::size_t(rect.w));
        }
        SDL_UnlockTexture(texture);
    }
}

void SdlDevice::present() {
    needsRepaint = false;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);  // the letterbox bars
    const SDL_Rect target{viewport.x, viewport.y, viewport.w, viewport.h};
    // Before the first upload the texture holds nothing defined, so only black is shown.
    if (texture != nullptr && shownValid) SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
}

void SdlDevice::presentRects(int count) {
    // Only where the window keeps its pixels and the scale is whole does a piece
    // land on exactly the pixels it has in the whole frame.
    const bool whole = viewport.w % kScreenWidth == 0 && viewport.h % kScreenHeight == 0;
    // A pending repaint means that more than these rectangles is out of date, so the whole window
    // is drawn.
    if (needsRepaint || !softwareRenderer || !whole || texture == nullptr) {
        present();
        return;
    }
    const int scale = viewport.w / kScreenWidth;
    for (int r = 0; r < count; ++r) {
        const ScreenRect& rect = rects[r];
        const SDL_Rect from{rect.x, rect.y, rect.w, rect.h};
        // At scale 3 with the picture starting at x 40, a rectangle at x 10 and 5 wide is drawn at
        // x 70 and 15 wide.
        const SDL_Rect to{viewport.x + rect.x * scale, viewport.y + rect.y * scale, rect.w * scale, rect.h * scale};
        SDL_RenderCopy(renderer, texture, &from, &to);
    }
    SDL_RenderPresent(renderer);
}

// Waits for the later of the next tick and `ms`. With 2 ms to the tick, an `ms` of 0 ends on the
// tick and an `ms` of 5 ends 3 ms after it.
void SdlDevice::wait(const Framebuffer& screen, unsigned ms) {
    const std::int64_t start = nanosOf(Clock::now());
    const std::int64_t deadline =
        std::max(nextTickAfter(start, clockOrigin, kTickNanos), start + std::int64_t{ms} * 1'000'000);
    // Presses handled from here on belong to the next pass.
    endPass(clicks);
    showScreen(screen);
    handleEventsUntil(deadline, false);
}

void SdlDevice::showScreen(const Framebuffer& screen) {
    if (window == nullptr) return;
    drainEvents();
    // Presenting an unchanged screen would cost most of the idle time.
    if (!shownValid) {
        // Only marks the window for repainting; handleEventsUntil, which both callers run next,
        // does the drawing.
        upload(screen);
        needsRepaint = true;
    } else if (const int count = changedRects(screen, *shown, rects); count > 0) {
        // The texture must be brought up to date first, because presentRects copies from it.
        uploadRects(screen, count);
        presentRects(count);
    }
}

// Shows the frame and handles events without waiting and without ending the click pass, so latched
// clicks are kept for the caller's next reading.
void SdlDevice::keepAlive(const Framebuffer& screen) {
    showScreen(screen);
    handleEventsUntil(nanosOf(Clock::now()), false);
}

void SdlDevice::showFailure(const std::string& text) {
    // With neither a window nor a usable display there is nowhere to put a message box, and the
    // text is not shown.
    if (window == nullptr && !displayPresent()) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Pixelmoor", text.c_str(), window);
}

MouseReading SdlDevice::readMouse() {
    MouseReading reading;
    if (window == nullptr) return reading;
    // Events come first, so that clicks are latched and the viewport is current before the
    // position is mapped.
    drainEvents();
    int wx = 0, wy = 0;
    std::uint32_t mask = SDL_GetMouseState(&wx, &wy);
    if (buttonsStale) {
        int gx = 0, gy = 0;
        // Only the buttons are used from this; the position is relative to the desktop, not to the
        // window.
        const std::uint32_t real = SDL_GetGlobalMouseState(&gx, &gy);
        if (real == mask) buttonsStale = false;
        mask = real;
    }
    showSystemPointerOutside(wx, wy);
    const ScreenPoint output = outputPoint(wx, wy);
    const ScreenPoint at = pointerOnScreen(output.x, output.y, viewport);
    reading.x = at.x;
    reading.y = at.y;
    reading.buttons = latchedReading(clicks, buttonsFromMask(mask));
    // Remembers what the caller was really told, latched clicks included, for the release check in
    // handleEvent.
    reportedButtons = reading.buttons;
    return reading;
}

bool SdlDevice::keyWaiting() {
    drainEvents();
    return keyCount > 0;
}

// Never waits: None means that no edit key is queued.
EditKey SdlDevice::readEditKey() {
    drainEvents();
    if (editCount == 0) return EditKey::None;
    const EditKey k = editRing[editHead];
    editHead = (editHead + 1) % kEditRingSize;
    --editCount;
    return k;
}

// Blocks until a byte is there or the program is to quit. A two-byte key takes two calls, the
// first giving 0 and the second the scan code. Bytes still queued when quitting are handed out
// first.
int SdlDevice::readKey() {
    drainEvents();
    while (keyCount == 0 && !quitRequested()) {
        // Waits one tick at a time, so a stop signal that wakes nothing is still noticed at the
        // next tick.
        handleEventsUntil(nextTickAfter(nanosOf(Clock::now()), clockOrigin, kTickNanos), true);
    }
    if (keyCount == 0) return 13;  // quitting: ends the caller's key loop
    const int byte = keyRing[keyHead];
    keyHead = (keyHead + 1) % kKeyRingSize;
    --keyCount;
    return byte;
}

}  // namespace

Device& sdlDevice() {
    // Created at the first call, which also installs the stop signals, and never deleted, so
    // nothing is torn down at program exit. Releasing the window is left to closeDisplay.
    static SdlDevice& device = *new SdlDevice;
    return device;
}

}  // namespace pixelmoor
