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
#include "WorkFileNames.hpp"

namespace pixelmoor {

namespace {

constexpr const char* kCanvas = "#screen";

EM_JS(int, pageHasCanvas, (), { return Module.canvas ? 1 : 0; });

// RGBA bytes of the screen's rows first to first + count onto the canvas, one
// call per changed frame. The image views the program's memory, so it is made
// again only when that grows.
EM_JS(void, putScreen, (const void* rgba, int width, int height, int first, int count), {
    if (!Module.screenContext) Module.screenContext = Module.canvas.getContext('2d', {alpha : false});
    const image = Module.screenImage;
    if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== rgba) {
        Module.screenImage = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
    }
    Module.screenContext.putImageData(Module.screenImage, 0, 0, 0, first, width, count);
});

// Gives control back to the browser: for `ms` milliseconds if any, then until
// the next frame when the screen changed, else for the rest of a 60 Hz tick
// (an unchanged page then makes the browser draw no frames at all). After a
// second with no change, no input and no button held, for up to a tenth of a
// second, ended at once by input (Module.pixelmoorWake): an idle editor then
// costs next to nothing. A hidden page gets no frames, so the program rests with it.
// Module.pixelmoorWaits counts the waits (one a pass of the editor loop), so
// that scripted sessions can move in step with the program.
EM_ASYNC_JS(void, yieldToBrowser, (int ms, int drawn, int resting), {
    Module.pixelmoorWaits = (Module.pixelmoorWaits || 0) + 1;
    await new Promise(resume => {
        const frame = () => {
            if (drawn || document.hidden) requestAnimationFrame(() => resume());
            else {
                // Timers may fire a little early: the ticks are counted, not read off the clock.
                const now = performance.now();
                Module.pixelmoorTick = Math.max((Module.pixelmoorTick || 0) + (resting ? 100 : 1000 / 60), now + 4);
                const timer = setTimeout(() => { Module.pixelmoorWake = null; resume(); }, Module.pixelmoorTick - now);
                if (resting) Module.pixelmoorWake = () => {
                    Module.pixelmoorWake = null;
                    Module.pixelmoorTick = performance.now();
                    clearTimeout(timer);
                    resume();
                };
            }
        };
        if (ms > 0) setTimeout(frame, ms); else frame();
    });
});

EM_JS(void, wakeProgram, (), {
    if (Module.pixelmoorWake) Module.pixelmoorWake();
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
    // The stroke log written out since the last pass (the program writes it at
    // every press end and once a second while painting): the page stores the
    // new part at once, so a reload right after a press keeps it.
    void watchStrokeLog() {
        struct stat st {};
        const long long stamp = ::stat(strokeLogName, &st) == 0 ? st.st_size * 1000003LL + st.st_mtime : -1;
        if (stamp != logStamp) notifyFilesChanged();  // the first look stores what start-up recovered
        logStamp = stamp;
    }

    void pushKeyBytes(const std::uint8_t* bytes, int count) {
        if (keyCount + count > kKeyRingSize) return;  // full: the key is lost
        for (int i = 0; i < count; ++i) keyRing[(keyHead + keyCount++) % kKeyRingSize] = bytes[i];
    }
    // A position in screen pixels, fractional, from the page's pointer events.
    void movePointer(double offsetX, double offsetY, double cssWidth, double cssHeight) {
        x = screenPixelAt(offsetX, cssWidth, kScreenWidth);
        y = screenPixelAt(offsetY, cssHeight, kScreenHeight);
    }

    bool displayOpen = false;
    int x = 0, y = 0;
    unsigned buttons = 0;
    unsigned latchedButtons = 0;  // pressed since the last reading
    std::array<std::uint32_t, 256> rgbaOfIndex{};
    std::array<std::uint32_t, kScreenWidth * kScreenHeight> rgba{};
    Framebuffer shown{};
    bool shownValid = false;
    long long logStamp = -2;  // no look yet
    static constexpr int kQuietPassesToRest = 60;
    int quietPasses = 0;
    bool inputSeen = false;  // an event since the last pass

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

WebDevice& theDevice() {
    static WebDevice device;
    return device;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* data) {
    static_cast<WebDevice*>(data)->buttons = 0;
    return EM_FALSE;
}

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* e, void* data) {
    auto& d = *static_cast<WebDevice*>(data);
    const WebKey k = translateDomKey(e->key, e->altKey, e->ctrlKey, e->metaKey, e->shiftKey);
    d.inputSeen = true;
    wakeProgram();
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
    // Only the rows that changed are converted and drawn: a moving pointer
    // changes a few rows of the screen.
    bool drawn = false;
    if (displayOpen) {
        int first = 0, last = kScreenHeight - 1;
        if (shownValid) {
            const auto row = [&](int y) { return std::memcmp(shown.pixels + y * kScreenWidth, screen.pixels + y * kScreenWidth, kScreenWidth); };
            while (first < kScreenHeight && row(first) == 0) ++first;
            while (last > first && row(last) == 0) --last;
        }
        if (first < kScreenHeight) {
            for (int i = first * kScreenWidth; i < (last + 1) * kScreenWidth; ++i) rgba[i] = rgbaOfIndex[screen.pixels[i]];
            putScreen(rgba.data(), kScreenWidth, kScreenHeight, first, last - first + 1);
            std::memcpy(shown.pixels + first * kScreenWidth, screen.pixels + first * kScreenWidth,
                        std::size_t(last - first + 1) * kScreenWidth);
            shownValid = true;
            drawn = true;
        }
    }
    watchStrokeLog();
    const bool input = inputSeen || buttons != 0 || keyCount > 0;
    inputSeen = false;
    quietPasses = drawn || input ? 0 : std::min(quietPasses + 1, kQuietPassesToRest);
    yieldToBrowser(static_cast<int>(ms), drawn, quietPasses >= kQuietPassesToRest);
}

int WebDevice::readKey() {
    while (keyCount == 0) yieldToBrowser(0, 0, 0);
    const int byte = keyRing[keyHead];
    keyHead = (keyHead + 1) % kKeyRingSize;
    --keyCount;
    return byte;
}

}  // namespace

Device& webDevice() { return theDevice(); }

}  // namespace pixelmoor

extern "C" {

// The page's pointer events (mouse, touch and pen alike): the position in CSS
// pixels from the canvas corner with the canvas size, the buttons held (bit 1
// left, 2 right, 4 middle) and those pressed by this event, which a reading
// sees even when released before it.
EMSCRIPTEN_KEEPALIVE void pixelmoorPointer(double offsetX, double offsetY, double cssWidth, double cssHeight,
                                           unsigned held, unsigned pressed) {
    auto& d = pixelmoor::theDevice();
    if (!d.displayOpen) return;
    d.movePointer(offsetX, offsetY, cssWidth, cssHeight);
    d.buttons = held & 7u;
    d.latchedButtons |= pressed & 7u;
    d.inputSeen = true;
    pixelmoor::wakeProgram();
}

// A key byte from the page's text entry for on-screen keyboards.
EMSCRIPTEN_KEEPALIVE void pixelmoorKeyByte(int byte) {
    auto& d = pixelmoor::theDevice();
    if (!d.displayOpen || byte < 0 || byte > 255) return;
    const auto b = static_cast<std::uint8_t>(byte);
    d.pushKeyBytes(&b, 1);
    d.inputSeen = true;
    pixelmoor::wakeProgram();
}

}  // extern "C"
