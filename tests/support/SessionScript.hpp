#pragma once
// Scripted sessions shared by the three devices' tests: a text file of
// commands (move X Y, press/release left|right|middle, click X Y, type TEXT,
// key enter|escape|backspace, rest N, # comments) turned into steps of the
// headless device. Every command holds its new state for kHoldPasses passes;
// a click moves, presses and releases, each held as long.
#include <string>

#include "HeadlessDevice.hpp"

using namespace pixelmoor;

inline constexpr int kHoldPasses = 3;

// Appends the session's steps; false with a message naming the line on a bad command.
bool loadSession(const std::string& path, HeadlessDevice& d, std::string& error);
