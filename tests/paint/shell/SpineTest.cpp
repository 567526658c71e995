// The program's start-up, loop regions, latch and exit, through the headless device.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "EditorState.hpp"
#include "ProgramHarness.hpp"

using namespace pixelmoor;

namespace {

// Records a value of the editor after every pass.
template <typename T>
std::vector<T>* watch(HeadlessDevice& d, std::function<T()> probe) {
    // The caller owns the vector and may delete it only after the run, because the hook stays in
    // the device and writes through this pointer. Installing the hook replaces an earlier onWait.
    auto* seen = new std::vector<T>;
    d.onWait = [seen, probe](HeadlessDevice&, const Framebuffer&) { seen->push_back(probe()); };
    return seen;
}

TEST(Spine, NoMouseDriverEndsAtOnceWithCode0) {
    ProgramRun p;
    p.dev.mouseAvailable = false;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.run(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(p.dev.displayOpen);
    // A closed display could also follow a normal session; zero waits shows that not even the logo
    // screen ran a pass.
    EXPECT_EQ(p.dev.waits, 0u);
    EXPECT_EQ(listFolder(p.bin()), "");
}

TEST(Spine, NoDisplayEndsWithTheGraphicsErrorAndCode1) {
    ProgramRun p;
    // The mouse is left available, so start-up gets past that check and fails at the display
    // instead.
    p.dev.displayAvailable = false;
    testing::internal::CaptureStdout();
    EXPECT_EQ(p.run(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "BGI Error: Graphics not initialized (use InitGraph)\n");
}

TEST(Spine, ExitButtonEndsWithCode0AndClosesTheScreen) {
    ProgramRun p;
    // With this off, running out of steps cannot end the session, so only the exit press can. The
    // steps left over at the end confirm it.
    p.dev.quitWhenScriptEnds = false;
    passLogoScreen(p.dev);
    then(p.dev, 100, 100, 0, 3);
    then(p.dev, layout::kExitButton, kLeft, 1);
    then(p.dev, 100, 100, 0, 1000);  // never reached
    EXPECT_EQ(p.run(), 0);
    EXPECT_FALSE(p.dev.displayOpen);
    EXPECT_TRUE(p.program->editor.quitRequested);
    EXPECT_GT(p.dev.script.size(), 0u);
}

TEST(Spine, EveryPassWaitsExactlyOnce) {
    // Each step lasts one pass at a point of its own: a pass that waited twice
    // would show a point twice, one that did not wait would skip one.
    using namespace layout;
    struct Step {
        Region where;
        unsigned buttons;
    };
    // The presses on save, export, new, pointer mode and exit each follow a step with no button
    // down, so each is a press of its own and takes effect. The last steps before the exit run in
    // pointer mode, which covers that path too.
    const Step steps[] = {
        {pixelsOf(100, 100, 100, 100), 0},     {pixelsOf(120, 110, 120, 110), kLeft},  // a pen stroke
        {pixelsOf(130, 120, 130, 120), kRight}, {kBrushButton, kLeft},
        {kSizeButtons[6].region, kLeft},        {pixelsOf(200, 200, 200, 200), kLeft},  // a round dab
        {kTileModeButton, kLeft},               {kTile32Button, 0},
        {kSaveButton, kLeft},                   {kOpenButton, 0},
        {kExportButton, kLeft},                 {kNewButton, 0},
        {kNewButton, kLeft},                    {kPointerModeButton, 0},
        {kPointerModeButton, kLeft},            {pixelsOf(150, 150, 150, 150), 0},
        {pixelsOf(160, 150, 160, 150), kLeft},  {pixelsOf(170, 150, 170, 150), 0},
        {pixelsOf(250, 250, 250, 250), kLeft},  {pixelsOf(260, 250, 260, 250), 0},
        {kExitButton, kLeft},  // the last pass
    };
    ProgramRun p;
    p.dev.quitWhenScriptEnds = false;
    passLogoScreen(p.dev);
    std::vector<std::pair<int, int>> expected;
    for (const Step& s : steps) {
        then(p.dev, s.where, s.buttons, 1);
        // The comparison is with the program's pointer, which is held within 10..614 and 10..458,
        // so a step's centre has to lie inside those limits.
        expected.emplace_back(s.where.centreX(), s.where.centreY());
    }
    std::vector<std::pair<int, int>> seen;
    p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer&) {
        if (d.waits > 1) seen.emplace_back(p.program->pointer.x, p.program->pointer.y);  // wait 1 is the logo screen's
    };
    EXPECT_EQ(p.run(), 0);
    EXPECT_EQ(seen, expected);
    // 21 steps and the logo screen's wait make 22. The total also counts that first wait, which
    // the list of points leaves out.
    EXPECT_EQ(p.dev.waits, 1 + std::size(steps));
}

// No step presses the exit button, so the code 0 and the closed display come from the window
// closing alone.
TEST(Spine, ClosingTheWindowEndsNormally) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, 100, 100, 0, 5);
    EXPECT_EQ(p.run(), 0);  // the script's end stands for a closed window
    EXPECT_FALSE(p.dev.displayOpen);
}

TEST(Spine, ExitButtonBoundsAreStrict) {
    // x1, x2, y1 and y2 are the button's edge lines and do not count as part of it; left(),
    // right(), top() and bottom() give the outermost pixels that do.
    constexpr Region e = layout::kExitButton;
    struct Case {
        int x, y;
        bool exits;
    } cases[] = {{e.left(), e.top(), true},      {e.right(), e.bottom(), true}, {e.x1, e.centreY(), false},
                 {e.x2, e.centreY(), false}, {e.centreX(), e.y1, false}};
    for (const auto& c : cases) {
        ProgramRun p;
        p.dev.quitWhenScriptEnds = false;
        passLogoScreen(p.dev);
        then(p.dev, c.x, c.y, kLeft, 2);
        // The release makes the following press a new one. Without it, a press begun on an edge
        // line would merely slide onto the button and not exit.
        then(p.dev, layout::kExitButton, 0, 1);
        then(p.dev, layout::kExitButton, kLeft, 1);  // the real exit, so the run ends either way
        then(p.dev, 100, 100, 0, 1);
        EXPECT_EQ(p.run(), 0);
        // An exit on the first press leaves at least the three later steps in the script; an exit
        // on the second press leaves only the last one.
        const bool early = p.dev.script.size() >= 3;
        EXPECT_EQ(early, c.exits) << c.x << "," << c.y;
    }
}

TEST(Spine, TileToggleActsOncePerPress) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, layout::kTileModeButton, kLeft, 10);  // held: one toggle
    then(p.dev, layout::kTileModeButton, 0, 1);
    then(p.dev, layout::kTileModeButton, kLeft, 1);   // second press: back off
    then(p.dev, layout::kTileModeButton, 0, 1);
    then(p.dev, layout::kTileModeButton, kLeft, 1);   // third: on
    then(p.dev, 501, 446, 0, 1);
    auto* seen = watch<bool>(p.dev, [&p] { return p.program->editor.tileMode; });
    EXPECT_EQ(p.run(), 0);
    std::vector<bool> toggles;
    // Only changes are kept, so the ten held passes add one entry. A toggle on each pass would add
    // ten.
    for (std::size_t i = 1; i < seen->size(); ++i)
        if ((*seen)[i] != (*seen)[i - 1]) toggles.push_back((*seen)[i]);
    EXPECT_EQ(toggles, (std::vector<bool>{true, false, true}));
    delete seen;
}

TEST(Spine, ALatchedPressActsOnOneRegionOnly) {
    // A press on the tile toggle, dragged onto the pointer-mode button, does not
    // enter pointer mode: the latch holds until the left button is released.
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, layout::kTileModeButton, kLeft, 2);
    then(p.dev, layout::kPointerModeButton, kLeft, 5);
    then(p.dev, layout::kPointerModeButton, 0, 1);
    bool everPointerMode = false;
    // Gathered over all passes, since a look at the final state alone would miss a mode that was
    // entered and left again.
    p.dev.onWait = [&](HeadlessDevice&, const Framebuffer&) { everPointerMode |= p.program->editor.pointerMode; };
    EXPECT_EQ(p.run(), 0);
    EXPECT_TRUE(p.program->editor.tileMode);
    EXPECT_FALSE(everPointerMode);
}

// The right button paints on the canvas with the two colours exchanged, but it must not work the
// toggles, even when held for several passes.
TEST(Spine, RightButtonDoesNotPressLatchedRegions) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, layout::kTileModeButton, kRight, 3);
    then(p.dev, layout::kPointerModeButton, kRight, 3);
    then(p.dev, layout::kExitButton, kRight, 3);
    EXPECT_EQ(p.run(), 0);
    EXPECT_FALSE(p.program->editor.tileMode);
    EXPECT_FALSE(p.program->editor.pointerMode);
}

TEST(Spine, PointerModeButtonBoundsAndTheExitStillWorksInIt) {
    constexpr Region b = layout::kPointerModeButton;
    const struct {
        int x, y;
        bool enters;
    } cases[] = {{b.left(), b.top(), true},      {b.right(), b.bottom(), true}, {b.x1, b.centreY(), false},
                 {b.x2, b.centreY(), false}, {b.centreX(), b.y1, false},    {b.centreX(), b.y2, false}};
    for (const auto& c : cases) {
        ProgramRun p;
        p.dev.quitWhenScriptEnds = false;
        passLogoScreen(p.dev);
        then(p.dev, c.x, c.y, kLeft, 1);
        // Released before moving on, because the exit button acts only on a press that began on
        // it.
        then(p.dev, c.x, c.y, 0, 1);
        then(p.dev, layout::kExitButton, kLeft, 1);
        then(p.dev, 100, 100, 0, 5);
        bool entered = false;
        p.dev.onWait = [&](HeadlessDevice&, const Framebuffer&) { entered |= p.program->editor.pointerMode; };
        EXPECT_EQ(p.run(), 0);
        EXPECT_EQ(entered, c.enters) << c.x << "," << c.y;
        // One step left means the exit press ended the run, both in the cases that entered pointer
        // mode and in those that did not.
        EXPECT_EQ(p.dev.script.size(), 1u) << "exit works in pointer mode";
    }
}

TEST(Spine, InPointerModeTheOtherButtonsAreSkipped) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, layout::kPointerModeButton, kLeft, 1);
    // This release clears the latch. Otherwise the latch would block the tile toggle by itself,
    // and the test would say nothing about pointer mode.
    then(p.dev, layout::kPointerModeButton, 0, 1);
    then(p.dev, layout::kTileModeButton, kLeft, 1);  // tile toggle: ignored in pointer mode
    then(p.dev, layout::kTileModeButton, 0, 1);
    EXPECT_EQ(p.run(), 0);
    EXPECT_TRUE(p.program->editor.pointerMode);
    EXPECT_FALSE(p.program->editor.tileMode);
}

TEST(Spine, PointerLimitsClampTheReadings) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, -100, 900, 0, 2);
    std::vector<std::pair<int, int>> seen;
    p.dev.onWait = [&](HeadlessDevice&, const Framebuffer&) { seen.emplace_back(p.program->pointer.x, p.program->pointer.y); };
    EXPECT_EQ(p.run(), 0);
    ASSERT_FALSE(seen.empty());
    // x = -100 is raised to the lower limit 10 and y = 900 is cut to the upper limit 458. The last
    // pass is used because the first belongs to the logo screen.
    EXPECT_EQ(seen.back(), (std::pair<int, int>{10, 458}));
}

TEST(Spine, StartUpStateAndStatusText) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, 100, 100, 0, 2);
    int statusPixels = -1;
    p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer& s) {
        // Counts once, on the first pass after the logo screen. The starting -1 means not yet
        // counted, so a run that never gets there fails the check below.
        if (statusPixels >= 0 || d.waits < 2) return;
        statusPixels = 0;
        const Region& a = layout::kStatusArea;
        for (int y = a.top(); y <= a.bottom(); ++y)
            for (int x = a.left(); x <= a.right(); ++x) statusPixels += s.pixels[y * kScreenWidth + x] == 73;
    };
    EXPECT_EQ(p.run(), 0);
    EXPECT_GT(statusPixels, 20);  // the name in effect, "unnamed", in the name entry's colour
    EXPECT_EQ(toolCode(p.program->editor.tool), 1);
    EXPECT_EQ(p.program->editor.brushSize, 1);
    EXPECT_EQ(p.program->editor.primaryColor, 0);
    EXPECT_EQ(p.program->editor.secondaryColor, 15);
    EXPECT_EQ(p.program->editor.fileName, "unnamed.PIK");
    // The region starts out as the whole canvas, whose outline runs from 45,45 to 505,405.
    EXPECT_EQ(p.program->editor.regionX1, 45);
    EXPECT_EQ(p.program->editor.regionY2, 405);
}

}  // namespace
