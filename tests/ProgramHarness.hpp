#pragma once
// Runs the whole paint program in-process on the headless device, in a fresh
// run folder (bin/ as the working directory, images/ and extimgs/ beside it).
#include <string>

#include "HeadlessDevice.hpp"
#include "TestSupport.hpp"

struct ProgramRun {
    TempDir root;
    HeadlessDevice dev;
    std::string bin() const { return root / "bin"; }
    ProgramRun();
    // Copies the generated resource images into bin/ (when the build made them).
    void installArtwork();
    // Runs the program with the script queued on dev; returns its exit code.
    int run();
};

// Appends the clicks that get past the logo screen: a click on its start button.
void passLogoScreen(HeadlessDevice& d);
// Colour of a screen pixel as the program left it.
int pixelAt(int x, int y);
