/*
 * Runs the paint program on the SDL device and returns its exit code.
 */
#include "Program.hpp"
#include "SdlDevice.hpp"

using namespace pixelmoor;

int main() { return runPixelmoor(sdlDevice()); }
