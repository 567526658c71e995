// The device hears of every change to the user's files and of the emptied
// stroke log (the browser device copies them into the browser's storage then),
// and of nothing else.
#include <gtest/gtest.h>

#include <functional>

#include "ProgramHarness.hpp"

using namespace pixelmoor;

namespace {


// One scripted session: actions queues its input on the device before the program runs, and
// changes is the exact number of file reports expected by the end.
struct Case {
    const char* what;
    std::function<void(HeadlessDevice&)> actions;
    int changes;
};

TEST(FilesChanged, SaveExportTilesAndNewReportTheirFiles) {
    const Case cases[] = {
        {"save", [](HeadlessDevice& d) { click(d, layout::kSaveButton); }, 1},
        {"export", [](HeadlessDevice& d) { click(d, layout::kExportButton); }, 1},
        {"tile export", [](HeadlessDevice& d) { click(d, layout::kTileModeButton); click(d, layout::kTile48Button); click(d, layout::kExportButton); }, 1},
        {"new", [](HeadlessDevice& d) { click(d, layout::kNewButton); }, 1},
        {"save twice", [](HeadlessDevice& d) { click(d, layout::kSaveButton); click(d, layout::kSaveButton); }, 2},
        {"a held save acts once", [](HeadlessDevice& d) { then(d, layout::kSaveButton, kLeft, 5); }, 1},
        {"painting", [](HeadlessDevice& d) { then(d, 100, 100, kLeft, 3); then(d, 120, 100, kLeft, 3); }, 0},
        {"open", [](HeadlessDevice& d) { click(d, layout::kOpenButton); }, 0},
        {"import", [](HeadlessDevice& d) { click(d, layout::kImportButton); }, 0},
        {"name entry", [](HeadlessDevice& d) { click(d, layout::kNameField, "abc\r"); }, 0},
    };
    for (const Case& c : cases) {
        // A fresh run for each case, so neither files nor the report count carry over from the
        // case before.
        ProgramRun p;
        p.installArtwork();
        passLogoScreen(p.dev);
        // An idle step with the button released, so the case's first click counts as a press of
        // its own.
        rest(p.dev, 1);
        c.actions(p.dev);
        rest(p.dev, 2);
        // A run that ended in an error would make the count meaningless, so it stops the whole
        // test here.
        ASSERT_EQ(p.run(), 0) << c.what;
        // Compared for equality: two saves must give 2, while one save press held for 5 steps must
        // still give 1.
        EXPECT_EQ(p.dev.filesChanges, c.changes) << c.what;
    }
}

}  // namespace
