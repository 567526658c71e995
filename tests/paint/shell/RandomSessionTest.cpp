// A long random session of the whole paint program on the headless device, with
// a fixed seed: random moves, both buttons, every tool and size, the file
// buttons, pointer mode and name entry keys. Nothing may crash, the stroke log
// must hold exactly the records painted (or reopened) since the last new, and
// files may appear only in the run folder's bin/, images/ and extimgs/.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "EditorState.hpp"
#include "ProgramHarness.hpp"
#include "ScreenLayout.hpp"
#include "StrokeLog.hpp"

using namespace pixelmoor;

namespace {

using Area = Region;
using namespace layout;

// Where the pointer can reach: the limits stop it at x = 614.
constexpr Area reachable(const Region& r) { return {r.x1, r.x2 < 615 ? r.x2 : 615, r.y1, r.y2}; }

constexpr Area kCanvasBand = layout::kCanvasBand;
constexpr Area kNameField = layout::kNameField;
constexpr Area kOpen = kOpenButton;
constexpr Area kNew = kNewButton;
constexpr Area kExit = kExitButton;

// Places worth hitting, besides the canvas.
const Area kTargets[] = {
    kPenButton, kBrushButton, kSprayButton, kFillButton, kEraserButton,  // tools
    reachable(kSizeButtons[0].region), reachable(kSizeButtons[1].region), reachable(kSizeButtons[2].region),
    reachable(kSizeButtons[3].region), reachable(kSizeButtons[4].region), reachable(kSizeButtons[5].region),
    reachable(kSizeButtons[6].region), reachable(kSizeButtons[7].region), reachable(kSizeButtons[8].region),
    reachable(kSizeButtons[9].region),                                     // sizes
    reachable(kPaletteGrid),                                               // palette
    kSaveButton, kExportButton, kImportButton, kOpen, kNew,                // files
    kTileModeButton, kTile16Button, kTile32Button, kTile48Button,          // tiles
    kPointerModeButton,                                                    // pointer mode
};

struct Oracle {
    std::vector<StrokeRecord> expected;
    bool latch = false;
    bool pointerMode = false;
    // Where the left button's press began: file buttons act only on their own press.
    int pressX = -1, pressY = -1;
    bool wasDown = false;
    std::uint64_t lastWait = 0;
};

std::string text(const std::vector<StrokeRecord>& records) {
    std::string out;
    for (const auto& r : records)
        out += std::to_string(r.tool) + " " + std::to_string(r.paintColor) + " " + std::to_string(r.x) + " " +
               std::to_string(r.y) + " " + std::to_string(r.brushSize) + " " + std::to_string(r.otherColor) + "\r\n";
    return out;
}

// Records of a drawing file, read the way the program reads them.
std::vector<StrokeRecord> drawingRecords(const std::string& path) {
    std::vector<StrokeRecord> out;
    TextFile f;
    Assign(f, path);
    if (failed(tryReset(f))) return out;
    while (!Eof(f)) out.push_back(readStroke(f));
    Close(f);
    return out;
}

TEST(RandomSession, HundredThousandPasses) {
    ProgramRun p;
    p.installArtwork();
    std::mt19937 rng(20261222);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    passLogoScreen(p.dev);
    then(p.dev, 300, 300, 0, 1);
    long passes = 0;
    const long kPasses = 100'000;
    const long kScripted = kPasses + kPasses / 20;  // name entry waits are not editor passes
    while (passes < kScripted) {
        const int kind = pick(0, 99);
        int x, y;
        if (kind < 55) {
            x = pick(40, 510);
            y = pick(40, 410);
        } else if (kind < 95) {
            const Area& a = kTargets[std::size_t(pick(0, int(std::size(kTargets)) - 1))];
            // Export and import rarely: a full-canvas export or a tile export is costly.
            if (a.x1 == layout::kExportButton.x1 && pick(0, 9) != 0) continue;
            x = pick(a.x1 + 1, a.x2 - 1);
            y = pick(a.y1 + 1, a.y2 - 1);
        } else if (kind < 98) {
            x = pick(kNameField.x1 + 1, kNameField.x2 - 1);
            y = pick(kNameField.y1 + 1, kNameField.y2 - 1);
        } else {
            x = pick(0, 639);
            y = pick(0, 479);
        }
        // The session must not end itself: the exit button, as the pointer limits clamp it.
        if (kExit.contains(std::clamp(x, 10, 614), std::clamp(y, 10, 458))) continue;
        const int b = pick(0, 19);
        const unsigned buttons = b < 8 ? 0 : b < 15 ? kLeft : b < 18 ? kRight : kLeft | kRight;
        std::string keys;
        if (kNameField.contains(x, y) && (buttons & kLeft)) {
            // Mostly a few short names, so that saves and opens meet.
            const int n = pick(0, 3) ? 0 : pick(0, 10);
            if (n == 0) keys = std::string(1, char('a' + pick(0, 2)));
            for (int i = 0; i < n; ++i) {
                const int k = pick(0, 9);
                if (k == 0) keys += '\b';
                else if (k == 1) keys += std::string("\0K", 2);  // an arrow key
                else if (k == 2) keys += char(pick(32, 126));
                else keys += char('a' + pick(0, 25));
            }
            keys += '\r';
        }
        // Held on the name field past Enter, the button would start another entry
        // that waits for keys: one pass there.
        const int hold = keys.empty() ? pick(1, 3) : 1;
        then(p.dev, x, y, buttons, hold, keys);
        passes += hold;
    }
    rest(p.dev, 1);                              // released: the exit press is its own
    then(p.dev, layout::kExitButton, kLeft, 1);  // the exit button, which erases the log

    Oracle o;
    long checked = 0, reopened = 0;
    std::string mismatch;
    p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer&) {
        const EditorState& editor = p.program->editor;
        const PointerState& pointer = p.program->pointer;
        // The reading of the pass that just ran.
        const MouseReading r = d.passReading;
        const int x = pointer.x, y = pointer.y;
        const bool left = r.buttons & kLeft, right = r.buttons & kRight;
        if (x != std::clamp(r.x, 10, 614) || y != std::clamp(r.y, 10, 458)) return;  // not an editor pass
        // Passes of a name entry in between: its end reads the button afresh.
        if (d.waits != o.lastWait + 1) o.wasDown = false;
        o.lastWait = d.waits;
        if (left && !o.wasDown) {
            o.pressX = x;
            o.pressY = y;
        }
        o.wasDown = left;
        const bool latchAtStart = o.latch && left;
        if (!o.pointerMode) {
            if (kCanvasBand.contains(x, y) && (left || right) && !latchAtStart) {
                if (left) o.expected.push_back({std::int16_t(toolCode(editor.tool)), editor.primaryColor, std::int16_t(x), std::int16_t(y), editor.brushSize, editor.secondaryColor});
                if (right) o.expected.push_back({std::int16_t(toolCode(editor.tool)), editor.secondaryColor, std::int16_t(x), std::int16_t(y), editor.brushSize, editor.primaryColor});
            } else if (kNew.contains(x, y) && kNew.contains(o.pressX, o.pressY) && left && !latchAtStart) {
                o.expected.clear();
            } else if (kOpen.contains(x, y) && kOpen.contains(o.pressX, o.pressY) && left && !latchAtStart) {
                const auto records = drawingRecords("../images/" + editor.fileName);
                reopened += records.empty() ? 0 : 1;
                for (const auto& rec : records) o.expected.push_back(rec);
            }
        }
        o.latch = editor.pressLatch;
        o.pointerMode = editor.pointerMode;
        if (++checked % 5000 == 0 || d.script.size() <= 1) {
            const std::string disk = p.logOnDisk();
            if (disk != text(o.expected) && mismatch.empty()) mismatch = "after " + std::to_string(checked) + " passes";
            const std::string top = listFolder("..");
            if (top != "bin extimgs images" && mismatch.empty()) mismatch = "run folder holds " + top;
        }
    };
    ASSERT_EQ(p.run(), 0);
    EXPECT_EQ(p.dev.script.size(), 0u) << "the session ended early, at pass " << p.dev.waits << " at "
                                     << p.program->pointer.x << "," << p.program->pointer.y;
    EXPECT_EQ(mismatch, "");
    EXPECT_GE(checked, kPasses);
    EXPECT_GT(reopened, 0) << "no saved drawing was ever reopened";
    // bin/ holds the artwork only once the log is erased by the exit button.
    const std::string bin = listFolder(p.bin());
    EXPECT_EQ(bin.find(".buf"), std::string::npos) << bin;
    EXPECT_EQ(bin.find(".part"), std::string::npos) << bin;
    for (const char* folder : {"images", "extimgs"}) {
        const std::string names = listFolder(p.root / folder);
        EXPECT_EQ(names.find(".part"), std::string::npos) << names;
        EXPECT_EQ(names.find('/'), std::string::npos);
    }
}

}  // namespace
