/*
 * Plays a script of pointer steps as if it were a live mouse, keyboard and clock. beginStep
 * publishes the front step's reading and queues its keys; the input calls run it first, so a step
 * added late is still picked up. wait drives time: it advances the clock, uses up one pass of the
 * front step and raises quit once the script is empty, if so configured.
 */
#include "HeadlessDevice.hpp"

#include <algorithm>
#include <cstdio>

#include "Palette.hpp"

namespace pixelmoor {

namespace {
void beginStep(HeadlessDevice& d) {
    if (d.script.empty()) return;
    PointerStep& s = d.script.front();
    for (unsigned char c : s.keys) {
        if (!d.textEntry && (c == kUndoByte || c == kRedoByte))
            d.editKeys.push_back(c == kUndoByte ? EditKey::Undo : EditKey::Redo);
        else
            d.keys.push_back(c);
    }
    // Cleared once queued, since beginStep runs many times during one step and would otherwise
    // repeat its keys.
    s.keys.clear();
    d.last = MouseReading{s.x, s.y, s.buttons};
}
}  // namespace

bool HeadlessDevice::openDisplay() {
    displayOpen = displayAvailable;
    beginStep(*this);
    return displayOpen;
}

void HeadlessDevice::closeDisplay() { displayOpen = false; }

bool HeadlessDevice::mousePresent() { return mouseAvailable; }

MouseReading HeadlessDevice::readMouse() {
    ++mouseReads;
    beginStep(*this);
    // Copied first, because starting the next step overwrites last.
    const MouseReading reading = last;
    if (!script.empty() && script.front().passes <= 0) {
        // A step of no passes is one reading and no more.
        script.pop_front();
        // Counted before the next step begins, so that step's own keys are not taken for stale
        // ones.
        staleKeys = keys.size();
        beginStep(*this);
    }
    return reading;
}

bool HeadlessDevice::keyWaiting() {
    beginStep(*this);
    return !keys.empty();
}

int HeadlessDevice::readKey() {
    while (keys.empty()) {
        // Reports Enter on quit, so a caller blocked here gets a key that ends a name entry.
        if (quitRequested()) return 13;
        static const Framebuffer blank{};
        wait(blank, 0);
    }
    const int k = keys.front();
    keys.pop_front();
    // Stale keys sit at the front, so the key just taken was one of them if there were any.
    if (staleKeys > 0) --staleKeys;
    return k;
}

void HeadlessDevice::wait(const Framebuffer& screen, unsigned ms) {
    clock += ms > kTickMillis ? ms : kTickMillis;
    ++waits;
    passReading = last;
    // A step of 3 passes ends with the third wait, and the next one starts at once.
    if (!script.empty() && --script.front().passes <= 0) {
        script.pop_front();
        staleKeys = keys.size();
        beginStep(*this);
    }
    if (script.empty() && quitWhenScriptEnds) quit = true;
    if (onWait) onWait(*this, screen);
}

bool HeadlessDevice::quitRequested() { return quit; }

std::uint64_t HeadlessDevice::clockMillis() { return clock; }

void HeadlessDevice::setTextEntry(bool on) {
    textEntry = on;
    if (!on) return;
    // With five keys queued and two of them stale, the last three remain. min keeps the range
    // valid if keys was shortened from outside.
    keys.erase(keys.begin(), keys.begin() + std::ptrdiff_t(std::min(staleKeys, keys.size())));
    staleKeys = 0;
}

EditKey HeadlessDevice::readEditKey() {
    beginStep(*this);
    if (editKeys.empty()) return EditKey::None;
    const EditKey k = editKeys.front();
    editKeys.pop_front();
    return k;
}

void then(HeadlessDevice& d, int x, int y, unsigned buttons, int passes, std::string keys) {
    d.script.push_back(PointerStep{x, y, buttons, passes, std::move(keys)});
}

bool saveScreenPpm(const Framebuffer& screen, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // Binary PPM: the size, the highest sample value 255, then three bytes per pixel, row by row
    // from the top.
    std::fprintf(f, "P6\n%d %d\n255\n", kScreenWidth, kScreenHeight);
    unsigned char row[kScreenWidth * 3];
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const Rgb c = displayColor(screen.pixels[y * kScreenWidth + x]);
            row[3 * x] = c.r;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.b;
        }
        std::fwrite(row, 1, sizeof row, f);
    }
    return std::fclose(f) == 0;
}

}  // namespace pixelmoor
