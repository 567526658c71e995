#include "Program.hpp"
#include "SdlDevice.hpp"

int main() { return runPixelmoor(sdlDevice()); }
