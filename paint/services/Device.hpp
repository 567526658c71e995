#pragma once
// The one narrow interface between the services and the outside world. The SDL
// window (the real program) and the scripted headless device (tests) implement it.
#include <cstdint>
#include <string>

namespace pixelmoor {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

struct Framebuffer {
    std::uint8_t pixels[kScreenWidth * kScreenHeight];
};

struct MouseReading {
    int x = 0;          // screen pixels, not yet clamped to the driver's limits
    int y = 0;
    unsigned buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
};

// The editor's undo keys, which come apart from the name entry's key bytes.
enum class EditKey : std::uint8_t { None, Undo, Redo };

struct Device {
    virtual ~Device() = default;
    // Graphics mode: false when there is no display to show the screen on.
    virtual bool openDisplay() = 0;
    virtual void closeDisplay() = 0;
    virtual bool mousePresent() = 0;
    // Position and buttons; a press that began and ended since the last read
    // is reported as down.
    virtual MouseReading readMouse() = 0;
    virtual bool keyWaiting() = 0;
    // The next key byte: a key without a character arrives as 0, then its scan code.
    virtual int readKey() = 0;
    // Shows the framebuffer as it stands and waits at least `ms` milliseconds and
    // for the next tick of a steady clock, handling window events meanwhile.
    virtual void wait(const Framebuffer& screen, unsigned ms) = 0;
    // Shows the framebuffer and handles window events without waiting, for work
    // that runs long between two passes.
    virtual void keepAlive(const Framebuffer&) {}
    // Tells the user why the program ends, in a message box on the desktop where
    // there is one (a start from the menu shows no standard error).
    virtual void showFailure(const std::string&) {}
    // The window was closed or the process was asked to stop.
    virtual bool quitRequested() = 0;
    // Milliseconds of the wall clock, for seeding random numbers.
    virtual std::uint64_t clockMillis() = 0;
    // A file of the user's was written or the stroke log was flushed. A device
    // that keeps the files in storage of its own (the browser's) copies them now.
    virtual void filesChanged() {}
    // Whether openDisplay could succeed, asked without opening a window (the
    // start-up check for a second copy in the same folder needs it first).
    virtual bool displayPresent() { return true; }
    // The name entry starts (on) or ends (off): keys typed before it starts are
    // dropped, and so are clicks pressed and released while it runs.
    virtual void setTextEntry(bool) {}
    // The next undo or redo key pressed while no name entry ran (inside it the
    // keys are the entry's), or None.
    virtual EditKey readEditKey() { return EditKey::None; }
};

}  // namespace pixelmoor
