/*
 * Translates a text session into steps queued on the headless device, one command per line. The
 * pointer position and held buttons carry over from line to line, so each step states the full
 * input, not a change. Reading ends at the first bad line, and steps queued before it stay on the
 * device.
 */
#include "SessionScript.hpp"

#include <fstream>
#include <sstream>

using namespace pixelmoor;

namespace {

unsigned buttonNamed(const std::string& name) {
    if (name == "left") return kLeft;
    if (name == "right") return kRight;
    if (name == "middle") return kMiddle;
    return 0;
}

int keyNamed(const std::string& name) {
    if (name == "enter") return 13;
    if (name == "escape") return 27;
    if (name == "backspace") return 8;
    return -1;
}

}  // namespace

bool loadSession(const std::string& path, HeadlessDevice& d, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    // A session starts at 0,0 with no button held, whatever an earlier session left.
    int x = 0, y = 0;
    unsigned buttons = 0;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Cuts the comment off first, so typed text cannot contain '#'. A line left blank is
        // skipped but still counted.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string command;
        if (!(words >> command)) continue;
        std::string arg;
        bool ok = true;
        if (command == "move") {
            ok = static_cast<bool>(words >> x >> y);
            then(d, x, y, buttons, kHoldPasses);
        } else if (command == "click") {
            // Apart, as a real pointer gives them: the pointer rests before the press.
            ok = static_cast<bool>(words >> x >> y);
            then(d, x, y, buttons, kHoldPasses);
            then(d, x, y, buttons | kLeft, kHoldPasses);
            then(d, x, y, buttons, kHoldPasses);
        } else if (command == "press" || command == "release") {
            ok = words >> arg && buttonNamed(arg) != 0;
            // Buttons are bits: after "press left" and "press right" both are held, and "release
            // left" leaves the right one down.
            if (ok) buttons = command == "press" ? buttons | buttonNamed(arg) : buttons & ~buttonNamed(arg);
            then(d, x, y, buttons, kHoldPasses);
        } else if (command == "type") {
            // Takes one word, since >> stops at white space.
            ok = static_cast<bool>(words >> arg);
            then(d, x, y, buttons, kHoldPasses, arg);
        } else if (command == "key") {
            ok = words >> arg && keyNamed(arg) >= 0;
            if (ok) then(d, x, y, buttons, kHoldPasses, std::string(1, char(keyNamed(arg))));
        } else if (command == "rest") {
            int n = 0;
            // A count of zero, a negative one or a non-number is refused.
            ok = words >> n && n > 0;
            if (ok) then(d, x, y, buttons, n);
        } else {
            ok = false;
        }
        if (!ok) {
            error = path + ":" + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    return true;
}
