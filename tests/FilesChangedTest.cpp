// The device hears of every change to the user's files and of the emptied
// stroke log (the browser device copies them into the browser's storage then),
// and of nothing else.
#include <gtest/gtest.h>

#include <functional>

#include "ProgramHarness.hpp"

namespace {

// A press and then a release at the same spot. The release is what lets a second click on the same
// button count as a new press; any keys go with the press.
void click(HeadlessDevice& d, int x, int y, std::string keys = {}) {
    then(d, x, y, kLeft, 1, std::move(keys));
    then(d, x, y, 0, 1);
}

struct Case {
    const char* what;
    std::function<void(HeadlessDevice&)> actions;
    int changes;
};

TEST(FilesChanged, SaveExportTilesAndNewReportTheirFiles) {
    // The tile export clicks three times but expects 1, since only its last click, the same one as
    // in the plain export, writes files.
    const Case cases[] = {
        {"save", [](HeadlessDevice& d) { click(d, 215, 440); }, 1},
        {"export", [](HeadlessDevice& d) { click(d, 316, 430); }, 1},
        {"tile export", [](HeadlessDevice& d) { click(d, 510, 455); click(d, 485, 455); click(d, 316, 430); }, 1},
        {"new", [](HeadlessDevice& d) { click(d, 170, 440); }, 1},
        {"save twice", [](HeadlessDevice& d) { click(d, 215, 440); click(d, 215, 440); }, 2},
        {"a held save acts once", [](HeadlessDevice& d) { then(d, 215, 440, kLeft, 5); }, 1},
        {"painting", [](HeadlessDevice& d) { then(d, 100, 100, kLeft, 3); then(d, 120, 100, kLeft, 3); }, 0},
        {"open", [](HeadlessDevice& d) { click(d, 257, 440); }, 0},
        {"import", [](HeadlessDevice& d) { click(d, 316, 456); }, 0},
        {"name entry", [](HeadlessDevice& d) { click(d, 40, 452, "abc\r"); }, 0},
    };
    for (const Case& c : cases) {
        // A new program, device and run folder for each case, so the count belongs to that case
        // alone.
        ProgramRun p;
        p.installArtwork();
        passLogoScreen(p.dev);
        then(p.dev, 300, 420, 0, 1);
        c.actions(p.dev);
        // The buttons are up again here, which also ends the held save, the one case that never
        // releases by itself.
        then(p.dev, 300, 420, 0, 2);
        ASSERT_EQ(p.run(), 0) << c.what;
        EXPECT_EQ(p.dev.filesChanges, c.changes) << c.what;
    }
}

}  // namespace
