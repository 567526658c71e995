#pragma once
// A scripted device without a window, for tests and for the artwork generator.
// The script is a list of pointer steps; each step holds its reading for a
// number of waits (one wait per pass of the editor loop), and may queue keys.
// When the script runs out the device asks the program to stop, as a closed
// window would.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Device.hpp"

namespace pixelmoor {

struct PointerStep {
    int x = 0;
    int y = 0;
    unsigned buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
    int passes = 1;        // waits this reading lasts; 0: a single reading
    std::string keys;      // key bytes queued when the step begins; outside the
                           // name entry kUndoByte and kRedoByte are the undo keys
};

inline constexpr unsigned kLeft = 1, kRight = 2, kMiddle = 4;
inline constexpr unsigned kTickMillis = 16;
inline constexpr char kUndoByte = 26, kRedoByte = 25;  // Ctrl+Z, Ctrl+Y

struct HeadlessDevice final : Device {
    bool displayAvailable = true;
    bool mouseAvailable = true;
    bool quitWhenScriptEnds = true;
    std::deque<PointerStep> script;
    std::deque<int> keys;
    std::deque<EditKey> editKeys;
    std::size_t staleKeys = 0;        // keys at the front queued by earlier steps
    bool textEntry = false;
    std::uint64_t clock = 1'000'000;  // fake wall clock, milliseconds
    std::uint64_t waits = 0;          // waits so far
    int filesChanges = 0;             // calls of filesChanged so far
    int keepAlives = 0;               // calls of keepAlive so far
    int mouseReads = 0;               // calls of readMouse so far
    bool displayOpen = false;
    bool quit = false;
    MouseReading last{};
    MouseReading passReading{};  // the reading in effect until the latest wait
    // Called after every wait with the screen as it was shown.
    std::function<void(HeadlessDevice&, const Framebuffer&)> onWait;
    // Called on every keepAlive (a long replay between passes).
    std::function<void(HeadlessDevice&, const Framebuffer&)> onKeepAlive;
    std::vector<std::string> failuresShown;  // texts of showFailure
    // Called on every showFailure, after its text is kept.
    std::function<void(HeadlessDevice&)> onFailure;

    bool openDisplay() override;
    void closeDisplay() override;
    bool mousePresent() override;
    MouseReading readMouse() override;
    bool keyWaiting() override;
    int readKey() override;
    void wait(const Framebuffer& screen, unsigned ms) override;
    bool quitRequested() override;
    std::uint64_t clockMillis() override;
    void filesChanged() override { ++filesChanges; }
    void keepAlive(const Framebuffer& screen) override {
        ++keepAlives;
        if (onKeepAlive) onKeepAlive(*this, screen);
    }
    void showFailure(const std::string& text) override {
        failuresShown.push_back(text);
        if (onFailure) onFailure(*this);
    }
    bool displayPresent() override { return displayAvailable; }
    // The entry drops keys queued by earlier steps; a step's own keys count as
    // typed after its click.
    void setTextEntry(bool on) override;
    EditKey readEditKey() override;
};

// Appends a step to the script.
void then(HeadlessDevice& d, int x, int y, unsigned buttons = 0, int passes = 1, std::string keys = {});

// Writes the screen as a binary PPM picture in the display colours (debugging).
bool saveScreenPpm(const Framebuffer& screen, const std::string& path);

}  // namespace pixelmoor
