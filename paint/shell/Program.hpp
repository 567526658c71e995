#pragma once
#include "Device.hpp"

namespace pixelmoor {

// Runs the paint program on the given device, from start-up to its end, and
// returns its exit code.
int runPixelmoor(Device& device);
struct ProgramContext;
// The same on a context made by the caller, which can look at it during and
// after the run (the tests do). A fresh context is a fresh program.
int runPixelmoor(ProgramContext& program);

}  // namespace pixelmoor
