// A pointer that rests, then arrives on a button and presses it in one pass (a
// tablet tap, a flick and click): the glyph resting on the screen must never
// end up in the picture, on a panel or in a written file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EditorState.hpp"
#include "ProgramHarness.hpp"
#include "ScreenLayout.hpp"

using namespace pixelmoor;

namespace {

struct Target {
    const char* name;
    Region region;
    const char* keys;
};

using namespace layout;
const Target kTargets[] = {
    {"tool", kFillButton, ""},
    {"size", kSizeButtons[4].region, ""},
    {"palette", {560, 570, 65, 75}, ""},  // a cell under the glyph resting on the palette
    {"name field", kNameField, "\r"},
    {"save", kSaveButton, ""},
    {"export", kExportButton, ""},
    {"import", kImportButton, ""},
    {"open", kOpenButton, ""},
    {"new", kNewButton, ""},
    {"tile mode", kTileModeButton, ""},
    {"tile 16", kTile16Button, ""},
    {"tile 32", kTile32Button, ""},
    {"tile 48", kTile48Button, ""},
    {"pointer mode", kPointerModeButton, ""},
    {"exit", kExitButton, ""},
};

struct Rest {
    const char* where;
    int x, y;
};
constexpr Rest kRests[] = {{"canvas", 70, 70}, {"palette", 560, 60}};

struct Outcome {
    Framebuffer last{};
    std::string drawing, exported, log;
};

std::string rasterLines(int size, int index) {
    std::string s = std::to_string(size - 1) + " " + std::to_string(size - 1) + "\r\n";
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y) s += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(index) + " \r\n";
    return s;
}

Outcome run(const Rest& rest, const Target& t, bool quick) {
    ProgramRun p;
    p.installArtwork();
    // What open and import bring onto the canvas under the resting glyph.
    writeFile(p.root / "images/unnamed.PIK", "1 40 70 70 25 15\r\n1 40 85 85 25 15\r\n");
    writeFile(p.root / "extimgs/unnamed.PIK", rasterLines(60, 41));
    passLogoScreen(p.dev);
    then(p.dev, layout::kSizeButtons[9].region, kLeft, 1);  // size 25
    then(p.dev, 75, 75, 0, 1);
    then(p.dev, 75, 75, kLeft, 1);  // a dab under the coming rest
    then(p.dev, rest.x, rest.y, 0, 3);
    const int x = t.region.centreX(), y = t.region.centreY();
    if (!quick) then(p.dev, x, y, 0, 3);
    then(p.dev, x, y, kLeft, 1, t.keys);
    then(p.dev, x, y, 0, 3);
    Outcome o;
    p.dev.onWait = [&o](HeadlessDevice&, const Framebuffer& s) { o.last = s; };
    p.run();
    o.drawing = readFile(p.root / "images/unnamed.pik");
    o.exported = readFile(p.root / "extimgs/unnamed.PIK");
    o.log = readFile(p.bin() + "/savebuf.buf");
    return o;
}

// Differing pixels. The readout box is left out: it is drawn in whatever colour
// the pass left current, which depends on the pass it is redrawn in. The exit
// ends the run with the glyph still moving in the quick case, so there only the
// canvas counts.
int differences(const Framebuffer& a, const Framebuffer& b, bool canvasOnly) {
    int n = 0;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            if (x <= 60 && y <= 50) continue;
            if (canvasOnly && !(45 <= x && x <= 505 && 45 <= y && y <= 405)) continue;
            n += a.pixels[y * kScreenWidth + x] != b.pixels[y * kScreenWidth + x];
        }
    return n;
}

TEST(SpriteLift, ArrivingAndPressingInOnePassActsAsArrivingSlowly) {
    for (const Rest& rest : kRests)
        for (const Target& t : kTargets) {
            const Outcome slow = run(rest, t, false);
            const Outcome quick = run(rest, t, true);
            const std::string what = std::string("from a rest on the ") + rest.where + ", " + t.name;
            EXPECT_EQ(differences(quick.last, slow.last, std::strcmp(t.name, "exit") == 0), 0) << what;
            EXPECT_EQ(quick.drawing, slow.drawing) << what;
            EXPECT_EQ(quick.exported == slow.exported, true) << what << ": the exported file differs";
            EXPECT_EQ(quick.log, slow.log) << what;
        }
}

}  // namespace
