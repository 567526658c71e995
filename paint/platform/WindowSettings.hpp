#pragma once
// The window's one kept choice, whole-number scale or fit, in a small file under
// the user's configuration folder. It changes how the screen is shown, never what
// the program does.
#include <string>

namespace pixelmoor {

// $XDG_CONFIG_HOME/pixelmoor/window, or $HOME/.config/pixelmoor/window when
// XDG_CONFIG_HOME is unset, empty or relative; empty when neither gives a place.
std::string windowSettingsPath(const char* xdgConfigHome, const char* home);

// The text of the file for the choice, and the choice a text gives (anything but
// the fit line, a missing file included, means whole-number scale).
std::string formatWindowSettings(bool fit);
bool parseWindowSettings(const std::string& text);

// Reads the choice from the file; false (whole-number scale) when there is none.
bool readFitSetting(const std::string& path);
// Writes the file, creating its folders; on failure returns why, else empty.
std::string writeFitSetting(const std::string& path, bool fit);

}  // namespace pixelmoor
