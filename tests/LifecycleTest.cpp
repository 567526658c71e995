// How a run begins and ends: one copy per folder, the stroke log on disk while
// painting, what each way of ending keeps, and the recovery of a kept log.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "EditorState.hpp"
#include "Graphics.hpp"
#include "ProgramHarness.hpp"

using namespace pixelmoor;

namespace {

// One stroke record: tool 1, colour 40, position 200,200, size 5 and the other button's colour 15,
// ended by CR LF.
constexpr const char* kDab = "1 40 200 200 5 15\r\n";

// This way of ending erases the log, so a test that expects savebuf.buf to remain afterwards must
// end its run differently.
void exitButton(HeadlessDevice& d) { then(d, layout::kExitButton, kLeft, 1); }

// Pixels of one colour in the status area.
int statusPixels(const Framebuffer& s, int colour) {
    int n = 0;
    // Both ranges are inclusive, 16 rows of 111 columns, so a message in the status line shows up
    // as a count of its text colour.
    for (int y = 445; y <= 460; ++y)
        for (int x = 20; x <= 130; ++x) n += s.pixels[y * kScreenWidth + x] == colour;
    return n;
}

// Another holder of the run folder's lock, as a second copy would be.
struct FolderLock {
    int fd;
    // flock() belongs to the open file description, so this lock shuts out the program even though
    // both live in one process. LOCK_NB makes a lock already taken fail the expectation instead of
    // hanging the test.
    explicit FolderLock(const std::string& folder) : fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY)) {
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    }
    // Closing the only descriptor of this description also gives up the lock.
    ~FolderLock() { ::close(fd); }
};

// The folder is locked before the run begins, and the leftover log is there to show that a refused
// copy neither recovers nor empties it. The scripted passes stay unused, because the run must end
// before its first wait.
TEST(RunFolder, ASecondCopyEndsWithOneLineAndTouchesNothing) {
    ProgramRun p;
    writeFile(p.bin() + "/savebuf.buf", kDab);
    FolderLock other(p.bin());
    passLogoScreen(p.dev);
    then(p.dev, 100, 100, 0, 3);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.run(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Pixelmoor is already running in the folder " + p.bin() + "\n");
    EXPECT_EQ(p.dev.waits, 0u) << "no window";
    EXPECT_FALSE(p.dev.displayOpen);
    EXPECT_EQ(listFolder(p.bin()), "savebuf.buf");
    EXPECT_EQ(readFile(p.bin() + "/savebuf.buf"), kDab);
    EXPECT_EQ(listFolder(p.root / "images"), "");
}

// Both obstacles are present and both give exit code 1, so the output streams tell which was met
// first: the graphics error goes to standard output, the lock message would go to standard error.
TEST(RunFolder, WithoutADisplayTheGraphicsErrorComesAlone) {
    ProgramRun p;
    FolderLock other(p.bin());
    p.dev.displayAvailable = false;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.run(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "BGI Error: Graphics not initialized (use InitGraph)\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(RunFolder, TheLockGoesWithTheRunAndOtherFoldersAreFree) {
    ProgramRun p, elsewhere;
    FolderLock other(elsewhere.bin());
    // Two runs in one process show that the first gave its lock back. The script and the quit flag
    // are reset by hand because the device is used again.
    for (int run = 0; run < 2; ++run) {
        p.dev.script.clear();
        p.dev.quit = false;
        passLogoScreen(p.dev);
        exitButton(p.dev);
        EXPECT_EQ(p.run(), 0) << "run " << run;
        EXPECT_GT(p.dev.waits, 0u);
    }
    // Nothing was created for the lock.
    EXPECT_EQ(listFolder(p.bin()), "");
}

// The log as the disk holds it, without flushing anything.
std::string diskLog() { return readFile("savebuf.buf"); }

TEST(LogOnDisk, AtTheEndOfEveryPressAndEverySecondWhileHeld) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, 200, 200, kLeft, 1);    // pass 1 (wait 1 is the logo screen's)
    then(p.dev, 201, 200, kRight, 1);   // pass 2
    rest(p.dev, 1);        // pass 3: released
    // At 16 ms a pass, 100 passes outlast the one-second limit, so at least one flush must come
    // from the clock and not from a release.
    then(p.dev, 210, 210, kLeft, 100);  // passes 4..103: held still for 1.6 s
    rest(p.dev, 1);        // pass 104
    exitButton(p.dev);
    std::vector<std::string> seen;
    // seen[0] belongs to the logo screen, so seen[n] is the file as it stood at the wait of pass
    // n. With 105 scripted passes that gives 106 entries.
    p.dev.onWait = [&](HeadlessDevice&, const Framebuffer&) { seen.push_back(diskLog()); };
    ASSERT_EQ(p.run(), 0);
    ASSERT_EQ(seen.size(), 106u);
    EXPECT_EQ(seen[1], "") << "still buffered while the press lasts";
    // The left button logs colour 0 with 15 as the other colour, and the right button logs them
    // the other way round.
    const std::string firstPress = "1 0 200 200 1 15\r\n1 15 201 200 1 0\r\n";
    EXPECT_EQ(seen[3], firstPress);
    // Held: never more than a second of painting behind.
    const std::string record = "1 0 210 210 1 15\r\n";
    std::string held = firstPress;
    for (std::size_t pass = 4; pass <= 103; ++pass) {
        held += record;
        // The disk must hold an exact beginning of what was painted so far; a wrong, reordered or
        // surplus record fails here.
        ASSERT_EQ(held.compare(0, seen[pass].size(), seen[pass]), 0) << pass;
        // A record is 18 bytes. With 16 ms a pass, 62 missing records (992 ms) are allowed and 63
        // (1008 ms) are not.
        const std::size_t behind = (held.size() - seen[pass].size()) / record.size();
        EXPECT_LE(behind * kTickMillis, 1000u) << "pass " << pass;
    }
    EXPECT_LT(seen[70].size(), held.size()) << "still buffered between the flushes";
    // The release pass writes out whatever the last timed flush left behind.
    EXPECT_EQ(seen[104], held);
}

TEST(LogOnDisk, BeforeEveryFileButton) {
    const struct {
        const char* button;
        Region region;
    } cases[] = {{"save", layout::kSaveButton}, {"export", layout::kExportButton}, {"import", layout::kImportButton}, {"open", layout::kOpenButton}};
    for (const auto& c : cases) {
        ProgramRun p;
        // The open and import buttons each find a file under the start-up name, so all four cases
        // run to a normal end.
        writeFile(p.root / "images/unnamed.PIK", "1 7 300 300 1 15\r\n");
        writeFile(p.root / "extimgs/unnamed.PIK", "0 0\r\n0 0 7 \r\n");
        passLogoScreen(p.dev);
        then(p.dev, 200, 200, kLeft, 2);
        then(p.dev, c.region, kLeft, 1);  // still held: the pen sets no latch
        std::string atButton;
        p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer&) {
            // Wait 1 is the logo screen's, waits 2 and 3 are the two dabs, and wait 4 is the pass
            // that pressed the file button. The mouse button was never released, so a release
            // cannot have written the records.
            if (d.waits == 4) atButton = diskLog();
        };
        ASSERT_EQ(p.run(), 0) << c.button;
        // Two records of 18 bytes make 36; anything the button's own action adds after them is not
        // compared.
        EXPECT_EQ(atButton.substr(0, 36), "1 0 200 200 1 15\r\n1 0 200 200 1 15\r\n") << c.button;
    }
}

TEST(Ends, EveryEndButTheExitButtonKeepsTheLog) {
    const struct {
        const char* end;
        int signo;  // 0: the window is closed
        int code;
    } cases[] = {{"closed window", 0, 0}, {"SIGTERM", SIGTERM, 143}, {"SIGINT", SIGINT, 130}, {"SIGHUP", SIGHUP, 129}};
    // A signal's exit code is 128 plus its number, such as 128 + 15 = 143 for SIGTERM, while a
    // closed window counts as a normal end with 0.
    for (const auto& c : cases) {
        ProgramRun p;
        p.dev.quitWhenScriptEnds = c.signo == 0;
        passLogoScreen(p.dev);
        then(p.dev, 200, 200, kLeft, 70);  // held to the end: not all of it written out yet
        // A long idle tail makes sure that the signal ends the run and not the end of the script.
        if (c.signo != 0) then(p.dev, 100, 100, 0, 1000);
        std::uint64_t lastWait = 0;
        p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer&) {
            lastWait = d.waits;
            // std::raise returns only after the handler has run, so the signal arrives at a known
            // pass.
            if (c.signo != 0 && d.waits == 30) std::raise(c.signo);
        };
        EXPECT_EQ(p.run(), c.code) << c.end;
        if (c.signo != 0) {
            EXPECT_EQ(lastWait, 31u) << c.end << ": ends within one pass";
        }
        EXPECT_FALSE(p.dev.displayOpen) << c.end;
        std::string expected;
        // Wait 1 painted nothing, so a run of n waits holds n - 1 records; a signal at wait 30
        // gives 31 waits and 30 records.
        for (std::uint64_t pass = 1; pass < lastWait; ++pass) expected += "1 0 200 200 1 15\r\n";
        EXPECT_EQ(readFile(p.bin() + "/savebuf.buf"), expected) << c.end;
        EXPECT_EQ(listFolder(p.bin()), "savebuf.buf") << c.end;
    }
}

// The name entry waits for keys in the middle of the run and the script never sends one, so only
// the signal can end it. The dab painted before the entry must still be in the log.
TEST(Ends, ASignalEndsTheNameEntryAndTheProgram) {
    ProgramRun p;
    p.dev.quitWhenScriptEnds = false;
    passLogoScreen(p.dev);
    then(p.dev, 200, 200, kLeft, 1);
    click(p.dev, layout::kNameField);  // an entry that waits for keys
    then(p.dev, layout::kNameField, 0, 1000);
    p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer&) {
        if (d.waits == 20) std::raise(SIGTERM);
    };
    EXPECT_EQ(p.run(), 143);
    EXPECT_LT(p.dev.waits, 25u);
    EXPECT_EQ(readFile(p.bin() + "/savebuf.buf"), "1 0 200 200 1 15\r\n");
}

// A run that starts over a leftover log and looks at the screen after start-up.
struct Restart {
    int code = -1;
    Framebuffer first{};
    // The starting values here and in code cannot pass for real results, so a hook that never ran
    // is noticed.
    std::string logAtStart = "unread";
};
Restart restart(ProgramRun& p) {
    Restart r;
    passLogoScreen(p.dev);
    then(p.dev, 100, 100, 0, 2);
    exitButton(p.dev);
    p.dev.onWait = [&r](HeadlessDevice& d, const Framebuffer& s) {
        // Wait 2 is the first after the logo screen, when the old log has been dealt with and the
        // status message is showing.
        if (d.waits == 2) {
            r.first = s;
            r.logAtStart = readFile("savebuf.buf");
        }
    };
    r.code = p.run();
    return r;
}

TEST(Recovery, ALeftoverLogBecomesRecoverPik) {
    const std::string a = "1 40 200 200 5 15\r\n", b = "2 41 250 250 10 15\r\n";
    const struct {
        const char* what;
        std::string log;
        std::string recovered;  // "" : none
    } cases[] = {
        {"records, compacted as a save does", a + a + b + b + a, a + b + a},
        {"one record without a line end", "1 40 200 200 5 15", a},
        {"no record", "", ""},
        {"only blanks", "\r\n  \r\n", ""},
    };
    // Only neighbouring repeats are merged, so a a b b a becomes a b a and the last a survives. A
    // missing line end is supplied, and a log without records yields no drawing.
    for (const auto& c : cases) {
        ProgramRun p;
        writeFile(p.bin() + "/savebuf.buf", c.log);
        // An older recover.pik must be replaced. It is written only where a recovery is expected,
        // so that the other cases can check for an empty folder.
        if (!c.recovered.empty()) writeFile(p.root / "images/recover.pik", "an older one\r\n");
        const Restart r = restart(p);
        EXPECT_EQ(r.code, 0) << c.what;
        EXPECT_EQ(r.logAtStart, "") << c.what << ": the new log starts empty";
        if (c.recovered.empty()) {
            EXPECT_EQ(listFolder(p.root / "images"), "") << c.what;
            EXPECT_EQ(statusPixels(r.first, 48), 0) << c.what;
        } else {
            EXPECT_EQ(readFile(p.root / "images/recover.pik"), c.recovered) << c.what;
            EXPECT_GT(statusPixels(r.first, 48), 40) << c.what << ": the status line says so";
            // The old log is used up by the recovery and the new one is erased by the exit button,
            // so nothing remains.
            EXPECT_EQ(listFolder(p.bin()), "") << c.what;
        }
    }
}

TEST(Recovery, OpeningRecoverBringsTheWorkBack) {
    ProgramRun first;
    first.dev.quitWhenScriptEnds = false;
    passLogoScreen(first.dev);
    then(first.dev, 200, 200, kLeft, 1);
    then(first.dev, 300, 300, kLeft, 1);
    then(first.dev, 100, 100, 0, 1000);
    first.dev.onWait = [](HeadlessDevice& d, const Framebuffer&) {
        if (d.waits == 10) std::raise(SIGTERM);
    };
    ASSERT_EQ(first.run(), 143);

    ProgramRun& again = first;  // the same folders
    // A new device drops the old script, wait count and hook, while the folders and the kept log
    // stay.
    again.dev = HeadlessDevice{};
    passLogoScreen(again.dev);
    click(again.dev, layout::kNameField, "recover\r");
    click(again.dev, layout::kOpenButton);  // open
    then(again.dev, 100, 100, 0, 1);
    Framebuffer last{};
    again.dev.onWait = [&last](HeadlessDevice&, const Framebuffer& s) { last = s; };
    ASSERT_EQ(again.run(), 0);
    auto at = [&last](int x, int y) { return last.pixels[y * kScreenWidth + x]; };
    EXPECT_EQ(at(200, 200), 0);
    EXPECT_EQ(at(300, 300), 0);
    // A spot nobody painted still has the canvas colour 29, so the zeros above come from the
    // replayed dabs.
    EXPECT_EQ(at(400, 200), 29);
}

TEST(Recovery, WhatCannotBeRecoveredIsKeptUnderAnotherName) {
    const struct {
        const char* what;
        bool drawingsFolder;
        std::string log;
        std::vector<std::string> alreadyKept;
        const char* keptAs;
    } cases[] = {
        {"no drawings folder", false, kDab, {}, "savebuf1.buf"},
        {"a field that does not convert", true, "1 40 2x0 200 5 15\r\n", {}, "savebuf1.buf"},
        {"earlier kept logs stay", false, kDab, {"savebuf1.buf", "savebuf2.buf"}, "savebuf3.buf"},
    };
    // The kept log takes the first free number: with savebuf1.buf and savebuf2.buf present it
    // becomes savebuf3.buf.
    for (const auto& c : cases) {
        ProgramRun p;
        // rmdir removes only an empty folder, which holds here because no drawing has been written
        // yet.
        if (!c.drawingsFolder) ::rmdir((p.root / "images").c_str());
        else writeFile(p.root / "images/recover.pik", "older\r\n");
        writeFile(p.bin() + "/savebuf.buf", c.log);
        // Each earlier log contains its own name, so an overwritten or swapped file would be
        // recognised.
        for (const auto& name : c.alreadyKept) writeFile(p.bin() + "/" + name, name);
        const Restart r = restart(p);
        EXPECT_EQ(r.code, 0) << c.what;
        EXPECT_EQ(r.logAtStart, "") << c.what;
        EXPECT_EQ(readFile(p.bin() + "/" + c.keptAs), c.log) << c.what;
        for (const auto& name : c.alreadyKept) EXPECT_EQ(readFile(p.bin() + "/" + name), name) << c.what;
        // A log that fails to convert must not cost the user the previous recovered drawing.
        if (c.drawingsFolder) {
            EXPECT_EQ(readFile(p.root / "images/recover.pik"), "older\r\n") << c.what;
        }
        EXPECT_GT(statusPixels(r.first, 40), 40) << c.what << ": the status line names the kept log";
    }
}

// The first step replaces passLogoScreen, so the press that leaves the logo screen is the same one
// that then rests on the export button. The file's "0 0" start differs from a real export's, so
// any export would show.
TEST(StartPress, HoldingTheStartButtonDoesNotExport) {
    ProgramRun p;
    const std::string kept = "0 0\r\n0 0 5 \r\n";
    writeFile(p.root / "extimgs/unnamed.PIK", kept);
    // The start button at 316,430 lies over the export button; held for a second.
    then(p.dev, layout::kExportButton, kLeft, 1);
    then(p.dev, layout::kExportButton, kLeft, 60);
    then(p.dev, layout::kExportButton, 0, 1);
    exitButton(p.dev);
    ASSERT_EQ(p.run(), 0);
    EXPECT_EQ(readFile(p.root / "extimgs/unnamed.PIK"), kept);
    EXPECT_EQ(listFolder(p.root / "extimgs"), "unnamed.PIK");
}

TEST(StartPress, ANewPressAfterTheStartActs) {
    ProgramRun p;
    then(p.dev, layout::kExportButton, kLeft, 1);
    then(p.dev, layout::kExportButton, kLeft, 5);
    // This pass without a button ends the start press; only then may the next press act.
    then(p.dev, layout::kExportButton, 0, 1);
    click(p.dev, layout::kExportButton);  // export
    exitButton(p.dev);
    ASSERT_EQ(p.run(), 0);
    // The first nine bytes are the size line of a fresh export, including its line end.
    EXPECT_EQ(readFile(p.root / "extimgs/unnamed.PIK").substr(0, 9), "460 360\r\n");
}

}  // namespace
