#pragma once
#include "Device.hpp"

namespace pixelmoor {

// Runs the paint program on the given device, from start-up to its end, and
// returns its exit code.
int runPixelmoor(Device& device);

}  // namespace pixelmoor
