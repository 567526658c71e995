#include "WebDevice.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <sys/stat.h>

#include <emscripten.h>
#include <emscripten/html5.h>

#include "Palette.hpp"
#include "WebKeys.hpp"

namespace pixelmoor {

namespace {

constexpr const char* kCanvas = "#screen";

EM_JS(int, pageHasCanvas, (), { return Module.canvas ? 1 : 0; });

// RGBA bytes of the whole screen onto the canvas, one call per changed frame.
// The image views the program's memory, so it is made again only when that grows.
EM_JS(void, putScreen, (const void* rgba, int width, int height), {
    if (!Module.screenContext) Module.screenContext = Module.canvas.getContext('2d', {alpha : false});
    const image = Module.screenImage;
    if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== rgba) {
        Module.screenImage = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
    }
    Module.screenContext.putImageData(Module.screenImage, 0, 0);
});

// Gives control back to the browser: for `ms` milliseconds if any, then until
// the next frame when the screen changed, else for the rest of a 60 Hz tick
// (an unchanged page then makes the browser draw no frames at all). A hidden
// page gets no frames, so the program rests with it.
// Module.pixelmoorWaits counts the waits (one a pass of the editor loop), so
// that scripted sessions can move in step with the program.
EM_ASYNC_JS(void, yieldToBrowser, (int ms, int drawn), {
    Module.pixelmoorWaits = (Module.pixelmoorWaits || 0) + 1;
    await new Promise(resume => {
        const frame = () => {
            if (drawn || document.hidden) requestAnimationFrame(() => resume());
            else {
                // Timers may fire a little early: the ticks are counted, not read off the clock.
                const now = performance.now();
                Module.pixelmoorTick = Math.max((Module.pixelmoorTick || 0) + 1000 / 60, now + 4);
                setTimeout(resume, Module.pixelmoorTick - now);
            }
        };
        if (ms > 0) setTimeout(frame, ms); else frame();
    });
});

EM_JS(double, wallClockMillis, (), { return Date.now(); });

EM_JS(void, notifyFilesChanged, (), {
    if (Module.pixelmoorFilesChanged) Module.pixelmoorFilesChanged();
});

EM_JS(void, toggleFullScreen, (), {
    if (Module.pixelmoorToggleFullScreen) Module.pixelmoorToggleFullScreen();
});

struct WebDevice final : Device {
    WebDevice() {
        for (int i = 0; i < 256; ++i) {
            const Rgb c = displayColor(static_cast<std::uint8_t>(i));
            rgbaOfIndex[i] = 0xFF000000u | std::uint32_t{c.b} << 16 | std::uint32_t{c.g} << 8 | c.r;
        }
    }

    bool openDisplay() override;
    void closeDisplay() override;
    bool mousePresent() override { return true; }
    MouseReading readMouse() override {
        MouseReading r{x, y, buttons | latchedButtons};
        latchedButtons = 0;
        return r;
    }
    bool keyWaiting() override { return keyCount > 0; }
    int readKey() override;
    EditKey readEditKey() override {
        if (editCount == 0) return EditKey::None;
        const EditKey k = editRing[editHead];
        editHead = (editHead + 1) % kEditRingSize;
        --editCount;
        return k;
    }
    // Undo keys pressed during the name entry are the entry's: none is kept.
    void setTextEntry(bool on) override {
        textEntry = on;
        editHead = editCount = 0;
    }
    void wait(const Framebuffer& screen, unsigned ms) override;
    bool quitRequested() override { return false; }
    std::uint64_t clockMillis() override { return static_cast<std::uint64_t>(wallClockMillis()); }
    void filesChanged() override { notifyFilesChanged(); }
    // The stroke log written out since the last look (at most once a second):
    // the browser's copy is brought up to date, so a closed tab keeps it.
    void watchStrokeLog() {
        const double now = wallClockMillis();
        if (now - logCheckedAt < 1000) return;
        logCheckedAt = now;
        struct stat st {};
        const long long stamp = ::stat("savebuf.buf", &st) == 0 ? st.st_size * 1000003LL + st.st_mtime : -1;
        if (stamp != logStamp && logStamp != kUnseen) notifyFilesChanged();
        logStamp = stamp;
    }

    void pushKeyBytes(const std::uint8_t* bytes, int count) {
        if (keyCount + count > kKeyRingSize) return;  // full: the key is lost
        for (int i = 0; i < count; ++i) keyRing[(keyHead + keyCount++) % kKeyRingSize] = bytes[i];
    }
    void movePointer(const EmscriptenMouseEvent& e) {
        double w = 0, h = 0;
        if (emscripten_get_element_css_size(kCanvas, &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w < 1 || h < 1) return;
        x = std::clamp(static_cast<int>(std::floor(e.targetX * kScreenWidth / w)), 0, kScreenWidth - 1);
        y = std::clamp(static_cast<int>(std::floor(e.targetY * kScreenHeight / h)), 0, kScreenHeight - 1);
    }

    bool displayOpen = false;
    int x = 0, y = 0;
    unsigned buttons = 0;
    unsigned latchedButtons = 0;  // pressed since the last reading
    std::array<std::uint32_t, 256> rgbaOfIndex{};
    std::array<std::uint32_t, kScreenWidth * kScreenHeight> rgba{};
    Framebuffer shown{};
    bool shownValid = false;
    static constexpr long long kUnseen = -2;
    long long logStamp = kUnseen;
    double logCheckedAt = 0;

    static constexpr int kKeyRingSize = 128;
    std::array<std::uint8_t, kKeyRingSize> keyRing{};
    int keyHead = 0;
    int keyCount = 0;
    bool textEntry = false;
    static constexpr int kEditRingSize = 16;
    std::array<EditKey, kEditRingSize> editRing{};
    int editHead = 0;
    int editCount = 0;
};

unsigned buttonOfDom(unsigned short domButton) {
    switch (domButton) {
    case 0: return 1;  // left
    case 2: return 2;  // right
    case 1: return 4;  // middle
    default: return 0;
    }
}

EM_BOOL onMouseDown(int, const EmscriptenMouseEvent* e, void* data) {
    auto& d = *static_cast<WebDevice*>(data);
    d.movePointer(*e);
    const unsigned bit = buttonOfDom(e->button);
    d.buttons |= bit;
    d.latchedButtons |= bit;
    return EM_FALSE;  // the page focuses the canvas on the same event
}

EM_BOOL onMouseMove(int, const EmscriptenMouseEvent* e, void* data) {
    static_cast<WebDevice*>(data)->movePointer(*e);
    return EM_FALSE;
}

// Registered on the window, so a release outside the canvas is seen too.
EM_BOOL onMouseUp(int, const EmscriptenMouseEvent* e, void* data) {
    static_cast<WebDevice*>(data)->buttons &= ~buttonOfDom(e->button);
    return EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* data) {
    static_cast<WebDevice*>(data)->buttons = 0;
    return EM_FALSE;
}

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* e, void* data) {
    auto& d = *static_cast<WebDevice*>(data);
    const WebKey k = translateDomKey(e->key, e->altKey, e->ctrlKey, e->metaKey, e->shiftKey);
    if (k.toggleFullScreen) {
        if (!e->repeat) toggleFullScreen();
        return EM_TRUE;
    }
    if (k.edit != EditKey::None) {
        if (!d.textEntry && d.editCount < WebDevice::kEditRingSize)
            d.editRing[(d.editHead + d.editCount++) % WebDevice::kEditRingSize] = k.edit;
        return EM_TRUE;  // the browser's own undo must not act on the page
    }
    d.pushKeyBytes(k.bytes, k.count);
    // Keys the program takes must not also scroll the page or move the focus.
    return k.count > 0 ? EM_TRUE : EM_FALSE;
}

void registerEvents(WebDevice* d, bool on) {
    void* data = on ? d : nullptr;
    emscripten_set_mousedown_callback(kCanvas, data, EM_FALSE, on ? onMouseDown : nullptr);
    emscripten_set_mousemove_callback(kCanvas, data, EM_FALSE, on ? onMouseMove : nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_FALSE, on ? onMouseUp : nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_FALSE, on ? onBlur : nullptr);
    emscripten_set_keydown_callback(kCanvas, data, EM_FALSE, on ? onKeyDown : nullptr);
}

bool WebDevice::openDisplay() {
    if (displayOpen) return true;
    if (!pageHasCanvas()) return false;
    registerEvents(this, true);
    displayOpen = true;
    shownValid = false;
    buttons = latchedButtons = 0;
    keyHead = keyCount = 0;
    editHead = editCount = 0;
    return true;
}

void WebDevice::closeDisplay() {
    if (!displayOpen) return;
    registerEvents(this, false);
    displayOpen = false;
}

void WebDevice::wait(const Framebuffer& screen, unsigned ms) {
    // Drawing an unchanged screen again would cost most of the idle time.
    bool drawn = false;
    if (displayOpen && (!shownValid || std::memcmp(shown.pixels, screen.pixels, sizeof screen.pixels) != 0)) {
        for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) rgba[i] = rgbaOfIndex[screen.pixels[i]];
        putScreen(rgba.data(), kScreenWidth, kScreenHeight);
        std::memcpy(shown.pixels, screen.pixels, sizeof screen.pixels);
        shownValid = true;
        drawn = true;
    }
    watchStrokeLog();
    yieldToBrowser(static_cast<int>(ms), drawn);
}

int WebDevice::readKey() {
    while (keyCount == 0) yieldToBrowser(0, 0);
    const int byte = keyRing[keyHead];
    keyHead = (keyHead + 1) % kKeyRingSize;
    --keyCount;
    return byte;
}

}  // namespace

Device& webDevice() {
    static WebDevice device;
    return device;
}

}  // namespace pixelmoor
