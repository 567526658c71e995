// Writing onto a full disk: the program ends with its run-time error report
// (exit code 101) and the file that was there before is unchanged, with no
// partial file left beside it. It ends where the write failed: no frame is shown
// after the message box, and the rest of the operation writes nothing.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

#include "ProgramHarness.hpp"

using namespace pixelmoor;

namespace {

// Mounts a small tmpfs over a folder and fills it up; unmounts at the end.
struct FullFolder {
    std::string path;
    bool mounted = false;
    std::string why;
    // Filled at once, or left empty for fill() when filledNow is false.
    explicit FullFolder(const std::string& folder, const std::string& keepName = {}, const std::string& keepBytes = {},
                        bool filledNow = true)
        : path(folder) {
        if (::geteuid() != 0) {
            why = "needs root to mount a small tmpfs";
            return;
        }
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
            why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted = true;
        if (!keepName.empty()) writeFile(folder + "/" + keepName, keepBytes);
        if (filledNow) fill();
    }
    void fill() {
        const int fd = ::open((path + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        static const char block[4096] = {};
        while (::write(fd, block, sizeof block) > 0) {
        }
        while (::write(fd, block, 1) > 0) {
        }
        ::close(fd);
    }
    ~FullFolder() {
        if (mounted) ::umount2(path.c_str(), MNT_DETACH);
    }
};


struct Outcome {
    int code;
    std::string report;
    std::size_t failuresShown;
    AfterFailure after;
};

Outcome runCapturing(ProgramRun& p) {
    AfterFailure after;
    testing::internal::CaptureStderr();
    const int code = runWatchingTheFailure(p, after);
    return {code, testing::internal::GetCapturedStderr(), p.dev.failuresShown.size(), after};
}

void expectEndedAtTheFailure(const Outcome& o) {
    EXPECT_EQ(o.failuresShown, 1u);
    EXPECT_EQ(o.after.framesShown, 0);
    EXPECT_FALSE(o.after.drawn);
}

TEST(FullDisk, SavingADrawingKeepsTheOldOne) {
    ProgramRun p;
    const std::string old = "1 4 100 100 1 15\r\n";
    FullFolder full(p.root / "images", "cat.pik", old);
    if (!full.mounted) GTEST_SKIP() << full.why;
    passLogoScreen(p.dev);
    click(p.dev, layout::kNameField, "cat\r");
    for (int i = 0; i < 200; ++i) then(p.dev, 60 + 2 * i, 60 + i, kLeft, 1);  // a drawing bigger than any slack
    rest(p.dev, 1);                     // released: the save press is its own
    click(p.dev, layout::kSaveButton);  // save
    rest(p.dev, 2);
    const Outcome o = runCapturing(p);
    EXPECT_EQ(o.code, 101);
    expectEndedAtTheFailure(o);
    EXPECT_EQ(o.report.rfind("Runtime error 101 at ", 0), 0u) << o.report;
    EXPECT_NE(o.report.find("../images/cat.pik."), std::string::npos) << o.report;
    EXPECT_EQ(readFile(p.root / "images/cat.pik"), old);
    EXPECT_EQ(listFolder(p.root / "images"), "cat.pik filler");
    // The work files stay for the next start, as after any run-time error.
    EXPECT_TRUE(fileExists(p.bin() + "/savebuf.buf"));
}

TEST(FullDisk, ExportingKeepsTheOldExport) {
    ProgramRun p;
    const std::string old = "0 0\r\n0 0 5 \r\n";
    FullFolder full(p.root / "extimgs", "cat.pik", old);
    if (!full.mounted) GTEST_SKIP() << full.why;
    passLogoScreen(p.dev);
    click(p.dev, layout::kNameField, "cat\r");
    click(p.dev, layout::kExportButton);  // export the whole canvas
    rest(p.dev, 2);
    const Outcome o = runCapturing(p);
    EXPECT_EQ(o.code, 101);
    expectEndedAtTheFailure(o);
    EXPECT_NE(o.report.find("../extimgs/cat.pik."), std::string::npos) << o.report;
    EXPECT_EQ(readFile(p.root / "extimgs/cat.pik"), old);
    EXPECT_EQ(listFolder(p.root / "extimgs"), "cat.pik filler");
}

TEST(FullDisk, TileExportKeepsTheOldTiles) {
    ProgramRun p;
    const std::string old = "14 14\r\n";
    FullFolder full(p.root / "extimgs", "tile0101.pik", old);
    if (!full.mounted) GTEST_SKIP() << full.why;
    passLogoScreen(p.dev);
    click(p.dev, layout::kTile16Button);  // tile size 16
    click(p.dev, layout::kTileModeButton);  // tile mode
    click(p.dev, layout::kExportButton);  // export tiles
    rest(p.dev, 2);
    const Outcome o = runCapturing(p);
    EXPECT_EQ(o.code, 101);
    expectEndedAtTheFailure(o);
    EXPECT_NE(o.report.find("../extimgs/tile"), std::string::npos) << o.report;
    EXPECT_EQ(readFile(p.root / "extimgs/tile0101.pik"), old);
    const std::string names = listFolder(p.root / "extimgs");
    EXPECT_EQ(names.find(".part"), std::string::npos) << names;
    // The first tile failed: no later one was begun.
    EXPECT_EQ(names, "filler tile0101.pik");
}

TEST(FullDisk, AFullWorkFolderEndsWithTheReportAtTheLog) {
    ProgramRun p;
    FullFolder full(p.bin());
    if (!full.mounted) GTEST_SKIP() << full.why;
    passLogoScreen(p.dev);
    for (int i = 0; i < 300; ++i) then(p.dev, 60 + i, 60 + i, kLeft, 1);
    click(p.dev, layout::kSaveButton);  // save: the log cannot be written out
    rest(p.dev, 2);
    const Outcome o = runCapturing(p);
    EXPECT_EQ(o.code, 101);
    expectEndedAtTheFailure(o);
    EXPECT_NE(o.report.find("savebuf.buf."), std::string::npos) << o.report;
    // The save that the log's write began goes no further.
    EXPECT_EQ(listFolder(p.root / "images"), "");
}

TEST(FullDisk, ARedoInPointerModeEndsAtTheFailure) {
    ProgramRun p;
    FullFolder full(p.bin(), {}, {}, false);
    if (!full.mounted) GTEST_SKIP() << full.why;
    passLogoScreen(p.dev);
    for (int i = 0; i < 200; ++i) then(p.dev, 60 + i, 60 + i / 2, kLeft, 1);
    rest(p.dev, 2);
    then(p.dev, kRestX, kRestY, 0, 2, std::string(1, kUndoByte));  // the log is cut back
    click(p.dev, layout::kPointerModeButton);
    rest(p.dev, 2);
    then(p.dev, kRestX, kRestY, 0, 2, std::string(1, kRedoByte));  // its write meets the full disk
    rest(p.dev, 2);
    // The disk fills once pointer mode is on, so the redo is the write that fails.
    int framesAfter = 0, readsAtFailure = -1;
    p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer&) {
        if (p.program->editor.pointerMode && !fileExists(full.path + "/filler")) full.fill();
        framesAfter += !d.failuresShown.empty();
    };
    p.dev.onFailure = [&readsAtFailure](HeadlessDevice& d) { readsAtFailure = d.mouseReads; };
    testing::internal::CaptureStderr();
    const int code = p.run();
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 101);
    EXPECT_NE(report.find("savebuf.buf."), std::string::npos) << report;
    EXPECT_EQ(p.dev.failuresShown.size(), 1u);
    EXPECT_EQ(framesAfter, 0);
    // Nothing after the redo's failure reads the pointer, not even the
    // selection's corner test later in the same pass.
    EXPECT_EQ(p.dev.mouseReads, readsAtFailure);
}

}  // namespace
