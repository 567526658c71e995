// Undo and redo: the screen and the stroke log after taking steps back and
// doing them again, compared with sessions that never made the undone steps.
#include <gtest/gtest.h>

#include <cstring>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "EditorState.hpp"
#include "Graphics.hpp"
#include "HeadlessDevice.hpp"
#include "ProgramHarness.hpp"
#include "StrokeLog.hpp"
#include "UndoHistory.hpp"

using namespace pixelmoor;

namespace {

using Script = std::function<void(HeadlessDevice&)>;

void pressOn(HeadlessDevice& d, const Region& r) { click(d, r); }
void colour(HeadlessDevice& d, int index) { click(d, layout::paletteCell(index)); }
void typeName(HeadlessDevice& d, const std::string& name) { click(d, layout::kNameField, name + "\r"); }
void key(HeadlessDevice& d, char k) {
    then(d, kRestX, kRestY, 0, 1, std::string(1, k));
    rest(d, 2);
}
void undo(HeadlessDevice& d) { key(d, kUndoByte); }
// Undo with the pointer's glyph resting on the canvas at x, y.
void undoAt(HeadlessDevice& d, int x, int y) {
    then(d, x, y, 0, 3);
    then(d, x, y, 0, 3, std::string(1, kUndoByte));
    then(d, x + 1, y, 0, 3);
}
void redo(HeadlessDevice& d) { key(d, kRedoByte); }

// One press dragged through the points.
void stroke(HeadlessDevice& d, std::initializer_list<std::pair<int, int>> points, unsigned buttons = kLeft) {
    const auto first = *points.begin();
    then(d, first.first, first.second, 0, 1);
    for (const auto& p : points) then(d, p.first, p.second, buttons, 2);
    rest(d, 2);
}

// The steps the cases are made of.
void penA(HeadlessDevice& d) {
    pressOn(d, layout::kPenButton);
    colour(d, 5);
    stroke(d, {{100, 100}, {140, 120}, {200, 150}});
}
void penB(HeadlessDevice& d) {
    pressOn(d, layout::kPenButton);
    colour(d, 77);
    stroke(d, {{120, 300}, {160, 260}, {260, 200}});
}
// A fill that floods the canvas round pen A's line.
void fillC(HeadlessDevice& d) {
    pressOn(d, layout::kFillButton);
    colour(d, 40);
    stroke(d, {{400, 350}});
}
// The largest round brush at the canvas's top and right edges: it reaches the strips.
void wideBrush(HeadlessDevice& d) {
    pressOn(d, layout::kBrushButton);
    click(d, layout::kSizeButtons[9].region);
    colour(d, 120);
    stroke(d, {{60, 55}, {300, 52}, {495, 60}, {498, 390}});
    pressOn(d, layout::kSizeButtons[0].region);
}
void newButton(HeadlessDevice& d) { pressOn(d, layout::kNewButton); }
void saveAs(HeadlessDevice& d, const std::string& name) {
    typeName(d, name);
    pressOn(d, layout::kSaveButton);
}
void openNamed(HeadlessDevice& d, const std::string& name) {
    typeName(d, name);
    pressOn(d, layout::kOpenButton);
}

struct Outcome {
    int exitCode = -1;
    Framebuffer last{};
    std::string log;
};

// Runs the script after the logo screen and rests long enough for any message to go.
Outcome runSession(ProgramRun& p, const Script& script) {
    passLogoScreen(p.dev);
    script(p.dev);
    rest(p.dev, 120);
    Outcome out;
    p.dev.onWait = [&out, &p](HeadlessDevice& d, const Framebuffer& s) {
        out.last = s;
        if (d.script.size() <= 1) out.log = p.logOnDisk();
    };
    out.exitCode = p.run();
    return out;
}

Outcome runSession(const Script& script) {
    ProgramRun p;
    return runSession(p, script);
}

// Where two screens first differ inside the pixels left..right, top..bottom
// (the readout's corner left out); empty when they do not.
std::string difference(const Framebuffer& a, const Framebuffer& b, int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            if (x <= layout::kReadoutTop.right() && y <= layout::kReadoutBottom.bottom()) continue;
            const int i = y * kScreenWidth + x;
            if (a.pixels[i] != b.pixels[i])
                return std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.pixels[i]) + " not " + std::to_string(b.pixels[i]);
        }
    return "";
}
// The canvas with the strips round it: what steps change. The colour swatches
// and the readout show the colours chosen, which are no steps.
std::string workAreaDifference(const Framebuffer& a, const Framebuffer& b) {
    return difference(a, b, kUndoLeft, kUndoTop, kUndoRight, kUndoBottom);
}
std::string canvasDifference(const Framebuffer& a, const Framebuffer& b) {
    const Region& c = layout::kCanvas;
    // Inside the outline, which is drawn in whatever colour was set last.
    return difference(a, b, c.left() + 1, c.top() + 1, c.right() - 1, c.bottom() - 1);
}

struct Case {
    const char* name;
    Script session;
    Script reference;  // the same session without the undone steps
    bool replays;      // everything on the canvas comes from the log
};

const Case kCases[] = {
    {"paint, fill, undo", [](HeadlessDevice& d) { penA(d); fillC(d); undo(d); }, penA, true},
    {"paint, fill, undo twice, redo", [](HeadlessDevice& d) { penA(d); fillC(d); undo(d); undo(d); redo(d); }, penA, true},
    {"paint, fill, undo, redo", [](HeadlessDevice& d) { penA(d); fillC(d); undo(d); redo(d); },
     [](HeadlessDevice& d) { penA(d); fillC(d); }, true},
    {"undo past the first step", [](HeadlessDevice& d) { penA(d); undo(d); undo(d); undo(d); }, [](HeadlessDevice&) {}, true},
    {"a new step ends redo", [](HeadlessDevice& d) { penA(d); undo(d); penB(d); redo(d); }, penB, true},
    {"paint, New, undo", [](HeadlessDevice& d) { penA(d); newButton(d); undo(d); }, penA, true},
    {"paint, New, undo, paint", [](HeadlessDevice& d) { penA(d); newButton(d); undo(d); penB(d); },
     [](HeadlessDevice& d) { penA(d); penB(d); }, true},
    {"New, paint, undo both, redo both",
     [](HeadlessDevice& d) { penA(d); newButton(d); penB(d); undo(d); undo(d); redo(d); redo(d); },
     [](HeadlessDevice& d) { penA(d); newButton(d); penB(d); }, true},
    {"Open, undo",
     [](HeadlessDevice& d) { penA(d); saveAs(d, "one"); newButton(d); penB(d); openNamed(d, "one"); undo(d); },
     [](HeadlessDevice& d) { penA(d); saveAs(d, "one"); newButton(d); penB(d); typeName(d, "one"); }, true},
    {"Open, undo, redo",
     [](HeadlessDevice& d) { penA(d); saveAs(d, "one"); newButton(d); penB(d); openNamed(d, "one"); undo(d); redo(d); },
     [](HeadlessDevice& d) { penA(d); saveAs(d, "one"); newButton(d); penB(d); openNamed(d, "one"); }, true},
    {"Open of a missing drawing is no step",
     [](HeadlessDevice& d) { penA(d); openNamed(d, "none"); undo(d); }, [](HeadlessDevice& d) { typeName(d, "none"); }, true},
    {"import, undo",
     [](HeadlessDevice& d) {
         penA(d); typeName(d, "pic"); pressOn(d, layout::kExportButton); newButton(d); penB(d);
         pressOn(d, layout::kImportButton); undo(d);
     },
     [](HeadlessDevice& d) { penA(d); typeName(d, "pic"); pressOn(d, layout::kExportButton); newButton(d); penB(d); }, true},
    {"import, undo, redo",
     [](HeadlessDevice& d) {
         penA(d); typeName(d, "pic"); pressOn(d, layout::kExportButton); newButton(d); penB(d);
         pressOn(d, layout::kImportButton); undo(d); redo(d);
     },
     [](HeadlessDevice& d) {
         penA(d); typeName(d, "pic"); pressOn(d, layout::kExportButton); newButton(d); penB(d);
         pressOn(d, layout::kImportButton);
     }, false},
    {"undo with the glyph on the stroke", [](HeadlessDevice& d) { penA(d); penB(d); undoAt(d, 140, 120); undoAt(d, 200, 150); },
     [](HeadlessDevice&) {}, true},
    {"Ctrl+Z while the button is held undoes that press after it",
     [](HeadlessDevice& d) {
         penA(d);
         then(d, 120, 300, 0, 1);
         then(d, 120, 300, kLeft, 2);
         then(d, 160, 260, kLeft, 2, std::string(1, kUndoByte));
         then(d, 260, 200, kLeft, 2);
         rest(d, 3);
     },
     penA, true},
    {"a brush over the strips, undo", [](HeadlessDevice& d) { penA(d); wideBrush(d); undo(d); }, penA, true},
    {"a brush over the strips, undo, redo", [](HeadlessDevice& d) { penA(d); wideBrush(d); undo(d); redo(d); },
     [](HeadlessDevice& d) { penA(d); wideBrush(d); }, true},
    {"undo, then Save", [](HeadlessDevice& d) { penA(d); fillC(d); undo(d); saveAs(d, "kept"); },
     [](HeadlessDevice& d) { penA(d); saveAs(d, "kept"); }, true},
};

TEST(Undo, EverySessionEndsAsOneWithoutTheUndoneSteps) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ProgramRun undone, plain;
        const Outcome got = runSession(undone, c.session);
        const Outcome want = runSession(plain, c.reference);
        ASSERT_EQ(got.exitCode, 0);
        ASSERT_EQ(want.exitCode, 0);
        EXPECT_EQ(workAreaDifference(got.last, want.last), "");
        EXPECT_EQ(difference(got.last, want.last, layout::kStatusArea.left(), layout::kStatusArea.top(), layout::kStatusArea.right(), layout::kStatusArea.bottom()), "");
        EXPECT_EQ(got.log, want.log);
        // What Save wrote is the drawing as the screen shows it.
        for (const char* name : {"one.pik", "kept.pik"}) {
            if (fileExists(plain.root / "images/" + name)) {
                EXPECT_EQ(readFile(undone.root / "images/" + name), readFile(plain.root / "images/" + name)) << name;
            }
        }
    }
}

TEST(Undo, TheLogLeftAfterAnySessionReplaysToItsCanvas) {
    for (const Case& c : kCases) {
        if (!c.replays) continue;
        SCOPED_TRACE(c.name);
        const Outcome got = runSession(c.session);
        ProgramRun replay;
        writeFile(replay.root / "images/left.pik", got.log);
        const Outcome replayed = runSession(replay, [](HeadlessDevice& d) { openNamed(d, "left"); });
        ASSERT_EQ(replayed.exitCode, 0);
        EXPECT_EQ(canvasDifference(got.last, replayed.last), "");
    }
}

TEST(Undo, NewAndItsUndoSwapTheSelectedRegion) {
    ProgramRun p;
    const Outcome out = runSession(p, [&](HeadlessDevice& d) {
        penA(d);
        pressOn(d, layout::kPointerModeButton);
        click(d, 110, 120);
        click(d, 200, 180);
        newButton(d);
        undo(d);
        typeName(d, "part");
        pressOn(d, layout::kExportButton);
    });
    ASSERT_EQ(out.exitCode, 0);
    // The export after the undo is of the region selected before New.
    const std::string exported = readFile(p.root / "extimgs/part.pik");
    EXPECT_EQ(exported.substr(0, exported.find('\r')), "90 60");
}

// The status area's pixels in a screen.
std::vector<std::uint8_t> statusArea(const Framebuffer& s) {
    std::vector<std::uint8_t> out;
    const Region& a = layout::kStatusArea;
    for (int y = a.top(); y <= a.bottom(); ++y)
        out.insert(out.end(), s.pixels + y * kScreenWidth + a.left(), s.pixels + y * kScreenWidth + a.right() + 1);
    return out;
}

TEST(Undo, TheStatusAreaSaysWhatHappenedAndThenShowsTheNameAgain) {
    ProgramRun p;
    passLogoScreen(p.dev);
    rest(p.dev, 3);
    std::vector<std::vector<std::uint8_t>> seen;
    std::size_t editorSteps = 0;  // steps left once the editor shows
    p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer& s) {
        if (d.script.size() <= editorSteps) seen.push_back(statusArea(s));
    };
    const std::size_t startSteps = p.dev.script.size();
    undo(p.dev);             // nothing to undo
    rest(p.dev, 100);
    penA(p.dev);
    undo(p.dev);             // undone
    rest(p.dev, 100);
    redo(p.dev);             // redone
    redo(p.dev);             // nothing to redo
    rest(p.dev, 100);
    editorSteps = p.dev.script.size() - startSteps + 1;
    ASSERT_EQ(p.run(), 0);
    // The distinct pictures of the status area, in the order they appeared.
    std::vector<std::vector<std::uint8_t>> shown;
    for (const auto& s : seen)
        if (shown.empty() || shown.back() != s) shown.push_back(s);
    const auto& name = shown.front();
    // name, nothing to undo, name, undone, name, redone, nothing to redo, name
    ASSERT_EQ(shown.size(), 8u);
    for (std::size_t i : {2u, 4u, 7u}) EXPECT_EQ(shown[i], name) << i;
    std::vector<std::vector<std::uint8_t>> messages = {shown[1], shown[3], shown[5], shown[6]};
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_NE(messages[i], name);
        for (std::size_t j = i + 1; j < messages.size(); ++j) EXPECT_NE(messages[i], messages[j]) << i << " " << j;
    }
}

TEST(Undo, AHundredFullCanvasFillsFitAndOlderStepsGoFirst) {
    ProgramRun p;
    passLogoScreen(p.dev);
    pressOn(p.dev, layout::kFillButton);
    // Fills of the whole canvas in two colours by turns: each step is the whole canvas.
    constexpr int kFills = 240;
    for (int i = 0; i < kFills; ++i) {
        colour(p.dev, i % 2 ? 40 : 41);
        stroke(p.dev, {{300, 200}});
    }
    std::size_t mostSteps = 0, mostBytes = 0;
    p.dev.onWait = [&](HeadlessDevice&, const Framebuffer&) {
        mostSteps = std::max(mostSteps, undoSteps(p.program->undo));
        mostBytes = std::max(mostBytes, undoMemory(p.program->undo));
    };
    for (int i = 0; i < kFills; ++i) undo(p.dev);
    ASSERT_EQ(p.run(), 0);
    EXPECT_GE(mostSteps, 100u);
    EXPECT_LT(mostSteps, std::size_t(kFills));  // the oldest were dropped
    EXPECT_LE(mostBytes, kUndoMemoryLimit);
}

TEST(Undo, ManyStepsBackToTheEmptyCanvas) {
    const Script dabs = [](HeadlessDevice& d) {
        for (int i = 0; i < 150; ++i) stroke(d, {{60 + (i * 7) % 430, 60 + (i * 13) % 330}});
    };
    const Outcome got = runSession([&](HeadlessDevice& d) {
        dabs(d);
        for (int i = 0; i < 150; ++i) undo(d);
    });
    const Outcome empty = runSession([](HeadlessDevice&) {});
    EXPECT_EQ(workAreaDifference(got.last, empty.last), "");
    EXPECT_EQ(got.log, "");
}

}  // namespace
