#pragma once
// Runs the whole paint program in-process on the headless device, in a fresh
// run folder (bin/ as the working directory, images/ and extimgs/ beside it).
#include <memory>
#include <string>

#include "HeadlessDevice.hpp"
#include "ProgramContext.hpp"
#include "ScreenLayout.hpp"
#include "TestSupport.hpp"

using namespace pixelmoor;

struct ProgramRun {
    TempDir root;
    HeadlessDevice dev;
    std::string bin() const { return root / "bin"; }
    ProgramRun();
    // Copies the generated resource images into bin/ (when the build made them).
    void installArtwork();
    // The program of the last run, fresh for each; what the tests look at
    // during (from dev.onWait) and after a run.
    std::unique_ptr<ProgramContext> program;
    // Runs the program with the script queued on dev; returns its exit code.
    int run();
    // The stroke log as it stands on disk, read from inside a running program.
    std::string logOnDisk();
};

// Appends the clicks that get past the logo screen: a click on its start button.
void passLogoScreen(HeadlessDevice& d);
// A press at the region's centre held for the passes.
inline void then(HeadlessDevice& d, const Region& r, unsigned buttons = 0, int passes = 1, std::string keys = {}) {
    then(d, r.centreX(), r.centreY(), buttons, passes, std::move(keys));
}
// A left click: pressed for one pass (typing the keys), released for one.
inline void click(HeadlessDevice& d, int x, int y, std::string keys = {}) {
    then(d, x, y, kLeft, 1, std::move(keys));
    then(d, x, y, 0, 1);
}
inline void click(HeadlessDevice& d, const Region& r, std::string keys = {}) { click(d, r.centreX(), r.centreY(), std::move(keys)); }
// A point on no region of the editor: below the canvas, above the menu bar's buttons.
inline constexpr int kRestX = 300, kRestY = 420;
inline void rest(HeadlessDevice& d, int passes = 1) { then(d, kRestX, kRestY, 0, passes); }

// What the program did once its failure box was shown: frames shown, and
// whether the screen it left differs from the one under the box.
struct AfterFailure {
    int framesShown = 0;
    bool drawn = false;
};
// Watches the run for that (it takes the device's onWait and onFailure) and runs it.
int runWatchingTheFailure(ProgramRun& p, AfterFailure& after);

// Colour of a screen pixel as the program left it.
int pixelAt(int x, int y);
