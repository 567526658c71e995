// How a run begins and ends: one copy per folder, the stroke log on disk while
// painting, what each way of ending keeps, and the recovery of a kept log.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <cstring>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "EditorState.hpp"
#include "Graphics.hpp"
#include "ProgramHarness.hpp"
#include "Runtime.hpp"

using namespace pixelmoor;

namespace {

// One log record with its CR LF. The second field is the colour and the next two are x and y: the
// recovery tests find colour 40 at 200,200 after replaying it.
constexpr const char* kDab = "1 40 200 200 5 15\r\n";

// Holds the left button on the exit button for one pass. This is the one ending that drops the
// log, so tests that need the log afterwards must end in another way.
void exitButton(HeadlessDevice& d) { then(d, layout::kExitButton, kLeft, 1); }

// Pixels of one colour in the status area.
int statusPixels(const Framebuffer& s, int colour) {
    // Both bounds are inclusive, so the area is 111 by 16 pixels. Each comparison adds 0 or 1, and
    // callers compare the sum with a threshold because the exact shape of the text does not
    // matter.
    int n = 0;
    for (int y = 445; y <= 460; ++y)
        for (int x = 20; x <= 130; ++x) n += s.pixels[y * kScreenWidth + x] == colour;
    return n;
}

// Another holder of the run folder's lock, as a second copy would be.
struct FolderLock {
    int fd;
    // The lock is taken on the folder itself, so no lock file appears in it. flock ties a lock to
    // the open file description, so this separate open conflicts with the program's own even
    // inside one process.
    explicit FolderLock(const std::string& folder) : fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY)) {
        // LOCK_NB makes a lock that is already taken fail the test at once instead of blocking it.
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    }
    // Closing the only descriptor gives the lock back, so the folder stays taken exactly as long
    // as this object lives.
    ~FolderLock() { ::close(fd); }
};

TEST(RunFolder, ASecondCopyEndsWithOneLineAndTouchesNothing) {
    ProgramRun p;
    writeFile(p.bin() + "/savebuf.buf", kDab);
    FolderLock other(p.bin());
    // The script would carry a run past the logo screen, so a copy that ignored the lock would
    // show up in the wait count below.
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

// Start-up erases a leftover tempf.buf, as WorkRestoredIsSavedAndClearedLikeAnyOther shows. The
// lock therefore has to be tried before that clean-up, or a second copy would delete the file from
// under the running copy's save.
TEST(RunFolder, ASecondCopyLeavesTheRunningCopysSaveAlone) {
    ProgramRun p;
    // The running copy's save is part-way: its compacted copy is there.
    writeFile(p.bin() + "/tempf.buf", kDab);
    FolderLock other(p.bin());
    passLogoScreen(p.dev);
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.run(), 1);
    // Ends the capture and drops the text, which ASecondCopyEndsWithOneLineAndTouchesNothing
    // already checks word for word.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile(p.bin() + "/tempf.buf"), kDab);
}

TEST(RunFolder, TheSecondCopySaysSoInAMessageBoxToo) {
    ProgramRun p;
    FolderLock other(p.bin());
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.run(), 1);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(p.dev.failuresShown.size(), 1u);
    EXPECT_NE(p.dev.failuresShown[0].find("already running in the folder " + p.bin()), std::string::npos);
}

TEST(Failures, ARunTimeErrorShowsWhatFailedTheFileAndWhatToDo) {
    const struct {
        IoError code;
        const char* place;
        const char* says;
        const char* advice;
    } cases[] = {
        {IoError::DiskWriteError, "write savebuf.buf", "could not write the file", "Free some space"},
        {IoError::AccessDenied, "create ../images/cat.pik", "could not create the file", "permissions"},
        {IoError::PathNotFound, "chdir ../extimgs", "could not open the folder", "images and extimgs"},
    };
    for (const auto& c : cases) {
        ProgramRun p;
        passLogoScreen(p.dev);
        rest(p.dev, 3);
        // The error is raised from inside the third wait, after the logo screen, so it strikes
        // while the program is running normally with its display open. The captured row outlives
        // the run, as both belong to the same turn of the loop.
        p.dev.onWait = [&c](HeadlessDevice& d, const Framebuffer&) {
            if (d.waits == 3) runError(c.code, c.place);
        };
        testing::internal::CaptureStderr();
        // The process ends with the run-time code itself, for example 101 for the failed write.
        EXPECT_EQ(p.run(), errorNumber(c.code));
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(report, "Runtime error " + std::to_string(errorNumber(c.code)) + " at " + c.place + ".\n") << c.place;
        ASSERT_EQ(p.dev.failuresShown.size(), 1u) << c.place;
        const std::string& box = p.dev.failuresShown[0];
        // The place is an operation, a blank and a file, so the text after the first blank is the
        // file: "write savebuf.buf" gives "savebuf.buf".
        const std::string file = std::string(c.place).substr(std::string(c.place).find(' ') + 1);
        // The box has to carry four things: what failed, the file, the advice for this kind of
        // error, and the promise that the painting is restored.
        for (const std::string& part : {std::string(c.says), file, std::string(c.advice), std::string("comes back at the next start")})
            EXPECT_NE(box.find(part), std::string::npos) << c.place << ": no \"" << part << "\" in " << box;
    }
}

// A read-only file system refuses to erase even a name that is not there: the
// report names the log the program could not write, not a missing copy.
TEST(Failures, AReadOnlyRunFolderIsReportedAtTheLog) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a read-only tmpfs";
    const struct {
        const char* name;
        const char* leftover;  // nullptr: no log left
        const char* place;
    } cases[] = {
        {"no log left", nullptr, "append savebuf.buf"},
        {"a log left", kDab, "open savebuf.buf"},
        {"a log and a copy left", kDab, "erase tempf.buf"},
    };
    for (const auto& c : cases) {
        ProgramRun p;
        // A small tmpfs is laid over the run folder so that only this folder becomes read-only.
        // Being root is not always enough to mount, as in a container, so a refusal skips the
        // test.
        if (::mount("tmpfs", p.bin().c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << std::strerror(errno);
        // The leftovers must be written before the remount below, after which nothing can be
        // created here.
        if (c.leftover) writeFile(p.bin() + "/savebuf.buf", c.leftover);
        if (std::string(c.place) == "erase tempf.buf") writeFile(p.bin() + "/tempf.buf", kDab);
        ASSERT_EQ(::mount(nullptr, p.bin().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
        passLogoScreen(p.dev);
        rest(p.dev, 2);
        testing::internal::CaptureStderr();
        const int code = p.run();
        // The results are taken first and checked only after the unmount, so the run folder is an
        // ordinary one again before p is destroyed.
        const std::string report = testing::internal::GetCapturedStderr();
        ::umount2(p.bin().c_str(), MNT_DETACH);
        // EROFS becomes "access denied", code 5, whichever operation meets it first. Only the
        // place in the report differs between the rows.
        EXPECT_EQ(code, 5) << c.name;
        EXPECT_EQ(report, std::string("Runtime error 5 at ") + c.place + ".\n") << c.name;
    }
}

// Writing to a pipe without a reader raises SIGPIPE, which by default kills the process. A
// signal's disposition belongs to the whole process and outlasts the run, so one complete run
// comes first and the write is tried after it.
TEST(Signals, AClosedPipeIsAFailedWriteNotAnEnd) {
    ProgramRun p;
    passLogoScreen(p.dev);
    ASSERT_EQ(p.run(), 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    // Cleared so that an EPIPE left over from earlier cannot satisfy the check.
    errno = 0;
    EXPECT_EQ(::write(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(ends[1]);
}

// Two things are wrong here, no display and a taken lock, and both would end with 1. The empty
// stderr shows that the display is tried first and that the lock message does not follow.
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
    for (int run = 0; run < 2; ++run) {
        // The second round uses the same device, so the spent script and the quit flag of the
        // first have to be cleared. Its run succeeds only if the first one released the folder's
        // lock, although the process lives on.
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
    then(p.dev, 210, 210, kLeft, 100);  // passes 4..103: held still for 1.6 s
    rest(p.dev, 1);        // pass 104
    exitButton(p.dev);
    std::vector<std::string> seen;
    // Called once in each wait, after the painting of that pass. Entry 0 is the logo screen's
    // wait, so seen[n] is the disk's state at pass n.
    p.dev.onWait = [&](HeadlessDevice&, const Framebuffer&) { seen.push_back(diskLog()); };
    ASSERT_EQ(p.run(), 0);
    // 1 wait for the logo screen, 3 for the first press and its release, 100 for the held press, 1
    // for its release and 1 for the exit button make 106.
    ASSERT_EQ(seen.size(), 106u);
    EXPECT_EQ(seen[1], "") << "still buffered while the press lasts";
    const std::string firstPress = "1 0 200 200 1 15\r\n1 15 201 200 1 0\r\n";
    EXPECT_EQ(seen[3], firstPress);
    // Held: never more than a second of painting behind.
    const std::string record = "1 0 210 210 1 15\r\n";
    std::string held = firstPress;
    for (std::size_t pass = 4; pass <= 103; ++pass) {
        held += record;
        // The file may lag behind but must match the beginning of what was painted, so a lost,
        // doubled or reordered record fails here.
        ASSERT_EQ(held.compare(0, seen[pass].size(), seen[pass]), 0) << pass;
        // All records of this press are equally long, 18 bytes, so the missing bytes divide evenly
        // into missing records.
        const std::size_t behind = (held.size() - seen[pass].size()) / record.size();
        // 100 passes last 1.6 s, so a tick is 16 ms and at most 62 records (992 ms) may still be
        // in the buffer.
        EXPECT_LE(behind * kTickMillis, 1000u) << "pass " << pass;
    }
    EXPECT_LT(seen[70].size(), held.size()) << "still buffered between the flushes";
    EXPECT_EQ(seen[104], held);
}

TEST(LogOnDisk, BeforeEveryFileButton) {
    const struct {
        const char* button;
        Region region;
    } cases[] = {{"save", layout::kSaveButton}, {"export", layout::kExportButton}, {"import", layout::kImportButton}, {"open", layout::kOpenButton}};
    for (const auto& c : cases) {
        ProgramRun p;
        // Open and import each get a file to read, so that all four buttons have something to work
        // on.
        writeFile(p.root / "images/unnamed.PIK", "1 7 300 300 1 15\r\n");
        writeFile(p.root / "extimgs/unnamed.PIK", "0 0\r\n0 0 7 \r\n");
        passLogoScreen(p.dev);
        // The right button still paints while the left one presses the button.
        then(p.dev, 200, 200, kRight, 2);
        then(p.dev, c.region, kLeft | kRight, 1);
        std::string atButton;
        p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer&) {
            // The logo screen takes wait 1 and the right button alone waits 2 and 3, so wait 4 is
            // the one with the file button down.
            if (d.waits == 4) atButton = diskLog();
        };
        ASSERT_EQ(p.run(), 0) << c.button;
        // Two records of 18 bytes are 36. The right button has not been released, so the flush at
        // the end of a press cannot have written them; what follows them in the log is left open.
        EXPECT_EQ(atButton.substr(0, 36), "1 15 200 200 1 0\r\n1 15 200 200 1 0\r\n") << c.button;
    }
}

TEST(Ends, EveryEndButTheExitButtonKeepsTheLog) {
    const struct {
        const char* end;
        int signo;  // 0: the window is closed
        // For a signal the code is 128 plus its number, as shells report it: SIGTERM is 15 and
        // gives 143. Closing the window is a normal end and gives 0.
        int code;
    } cases[] = {{"closed window", 0, 0}, {"SIGTERM", SIGTERM, 143}, {"SIGINT", SIGINT, 130}, {"SIGHUP", SIGHUP, 129}};
    for (const auto& c : cases) {
        ProgramRun p;
        // In the signal rows the script must not end the run by itself, or a signal that was
        // ignored would go unnoticed.
        p.dev.quitWhenScriptEnds = c.signo == 0;
        passLogoScreen(p.dev);
        then(p.dev, 200, 200, kLeft, 70);  // held to the end: not all of it written out yet
        if (c.signo != 0) then(p.dev, 100, 100, 0, 1000);
        std::uint64_t lastWait = 0;
        p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer&) {
            lastWait = d.waits;
            // Wait 30 lies inside the press, which covers waits 2 to 71, so records are still
            // buffered when the signal comes.
            if (c.signo != 0 && d.waits == 30) std::raise(c.signo);
        };
        EXPECT_EQ(p.run(), c.code) << c.end;
        if (c.signo != 0) {
            EXPECT_EQ(lastWait, 31u) << c.end << ": ends within one pass";
        }
        EXPECT_FALSE(p.dev.displayOpen) << c.end;
        std::string expected;
        // One record for each wait after the logo screen's: a last wait of 31 gives 30 records,
        // including the one painted in the pass after the signal.
        for (std::uint64_t pass = 1; pass < lastWait; ++pass) expected += "1 0 200 200 1 15\r\n";
        EXPECT_EQ(readFile(p.bin() + "/savebuf.buf"), expected) << c.end;
        EXPECT_EQ(listFolder(p.bin()), "savebuf.buf") << c.end;
    }
}

// The name entry waits for keys in the middle of a pass, so the signal has to end that wait first
// and then the program. A run that stayed in the entry would use up far more than the 25 waits
// allowed.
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
    // The starting values of code and logAtStart match no expected result, so a run that never
    // reached the callback cannot pass.
    int code = -1;
    Framebuffer first{};
    std::string logAtStart = "unread";
};
Restart restart(ProgramRun& p) {
    Restart r;
    passLogoScreen(p.dev);
    then(p.dev, 100, 100, 0, 2);
    exitButton(p.dev);
    p.dev.onWait = [&r](HeadlessDevice& d, const Framebuffer& s) {
        // Wait 1 belongs to the logo screen, so wait 2 is the first after the replay. The screen
        // is copied here because later passes and the exit button change it, and the log is gone
        // after the exit.
        if (d.waits == 2) {
            r.first = s;
            r.logAtStart = readFile("savebuf.buf");
        }
    };
    r.code = p.run();
    return r;
}

// The log is replayed up to the first line that is not a whole valid record. From there on it is
// cut, even when good records follow, and the log as it was is kept under the first free
// savebufN.buf.
TEST(Recovery, TheLeftoverLogIsReplayedAndGoesOnCutAtItsFirstDamage) {
    const std::string a = "1 40 200 200 5 15\r\n", b = "1 41 250 250 5 15\r\n";
    const struct {
        const char* what;
        std::string log;
        std::string goesOn;  // the log after start-up
        bool bPainted;
        std::vector<std::string> alreadyKept;
        const char* keptAs;  // "": nothing cut off
    } cases[] = {
        {"whole records", a + a + b + a, a + a + b + a, true, {}, ""},
        {"a torn last line", a + "1 41 25", a, false, {}, "savebuf1.buf"},
        {"a full line torn before its line end", a + "1 0 0 0 0 0", a, false, {}, "savebuf1.buf"},
        {"a line without its CR", a + "1 41 250 250 5 15\n", a, false, {}, "savebuf1.buf"},
        {"a bad line in the middle", a + "1 40 2x0 200 5 15\r\n" + b, a, false, {}, "savebuf1.buf"},
        {"a field out of range", a + "1 40 40000 200 5 15\r\n" + b, a, false, {}, "savebuf1.buf"},
        {"seven fields", a + "1 41 250 250 5 15 0\r\n", a, false, {}, "savebuf1.buf"},
        {"earlier kept logs stay", a + "1 41", a, false, {"savebuf1.buf", "savebuf2.buf"}, "savebuf3.buf"},
        {"only blanks", "\r\n  \r\n", "", false, {}, "savebuf1.buf"},
        {"no record", "", "", false, {}, ""},
    };
    for (const auto& c : cases) {
        ProgramRun p;
        writeFile(p.root / "images/recover.pik", "an older one\r\n");
        writeFile(p.bin() + "/savebuf.buf", c.log);
        // Each kept log holds its own name as content, so an overwritten one is noticed.
        for (const auto& name : c.alreadyKept) writeFile(p.bin() + "/" + name, name);
        const Restart r = restart(p);
        EXPECT_EQ(r.code, 0) << c.what;
        EXPECT_EQ(r.logAtStart, c.goesOn) << c.what;
        const auto at = [&r](int x, int y) { return int(r.first.pixels[y * kScreenWidth + x]); };
        // 29 is the colour found there when nothing has painted the spot, and 40 is the colour of
        // record a.
        EXPECT_EQ(at(200, 200), c.goesOn.empty() ? 29 : 40) << c.what;
        EXPECT_EQ(at(250, 250), c.bPainted ? 41 : 29) << c.what;
        EXPECT_EQ(listFolder(p.root / "images"), "recover.pik") << c.what << ": nothing written there";
        EXPECT_EQ(readFile(p.root / "images/recover.pik"), "an older one\r\n") << c.what;
        for (const auto& name : c.alreadyKept) EXPECT_EQ(readFile(p.bin() + "/" + name), name) << c.what;
        if (*c.keptAs != '\0') {
            EXPECT_EQ(readFile(p.bin() + "/" + c.keptAs), c.log) << c.what << ": the log as it was";
            EXPECT_GT(statusPixels(r.first, 40), 40) << c.what << ": the status line names the kept log";
        } else {
            EXPECT_EQ(statusPixels(r.first, 40), 0) << c.what;
            // Colour 48 marks the message about restored work and colour 40 the one about a kept
            // log. Comparing two truth values checks both directions: the message must appear when
            // records came back and must be absent when none did.
            EXPECT_EQ(statusPixels(r.first, 48) > 40, !c.goesOn.empty()) << c.what << ": says so when work came back";
        }
        // The exit button drops restored work like any unsaved work.
        EXPECT_FALSE(fileExists(p.bin() + "/savebuf.buf")) << c.what;
    }
}

TEST(Recovery, EndsInARowLoseNothing) {
    ProgramRun p;
    const auto session = [&p](int x, auto end) {
        // Only the device is new, which drops the old script, callback and quit flag. The folder
        // stays in p, so each session starts over the log of the one before.
        p.dev = HeadlessDevice{};
        p.dev.quitWhenScriptEnds = false;
        passLogoScreen(p.dev);
        then(p.dev, x, 200, kLeft, 1);
        then(p.dev, 100, 100, 0, 1000);
        p.dev.onWait = [end](HeadlessDevice& d, const Framebuffer&) {
            // The dab is painted at wait 2, so by wait 5 its press is over and the session is at
            // rest when it is ended.
            if (d.waits == 5) end(d);
        };
        testing::internal::CaptureStderr();
        const int code = p.run();
        testing::internal::GetCapturedStderr();
        return code;
    };
    EXPECT_EQ(session(150, [](HeadlessDevice& d) { d.quit = true; }), 0);       // the window closed
    EXPECT_EQ(session(250, [](HeadlessDevice&) { std::raise(SIGTERM); }), 143);  // logout
    EXPECT_EQ(session(350, [](HeadlessDevice&) { runError(IoError::DiskWriteError, "write test"); }), 101);
    const std::string all = "1 0 150 200 1 15\r\n1 0 250 200 1 15\r\n1 0 350 200 1 15\r\n";
    EXPECT_EQ(readFile(p.bin() + "/savebuf.buf"), all);
    p.dev = HeadlessDevice{};
    const Restart r = restart(p);
    // Each session replayed the log it found and added its own record after it, so three ends of
    // different kinds leave three records in painting order.
    EXPECT_EQ(r.logAtStart, all);
    for (int x : {150, 250, 350}) EXPECT_EQ(r.first.pixels[200 * kScreenWidth + x], 0) << x;
    EXPECT_EQ(listFolder(p.root / "images"), "");
}

// Xlib ends the process with exit() from inside a call when the display goes
// away: the records painted in the press so far, still in the log's buffer,
// reach the file on the way out.
TEST(Recovery, AnExitFromInsideACallKeepsTheBufferedRecords) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, 200, 200, kLeft, 50);  // held: the log is flushed once a second at most
    const pid_t pid = ::fork();
    if (pid == 0) {
        p.dev.onWait = [&p](HeadlessDevice& d, const Framebuffer&) {
            if (d.waits < 6) return;
            // What the file held before the exit, for the parent to compare.
            writeFile(p.root / "before", readFile(p.bin() + "/savebuf.buf"));
            std::exit(0);
        };
        ::_exit(p.run() == 0 ? 125 : 126);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // Status 0 comes from the exit call in the callback. A run that returns by itself gives 125 or
    // 126, so this also proves that the callback was reached.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::string painted;
    // Wait 1 is the logo screen's, and the record of wait 6 is painted before the callback runs,
    // so waits 2 to 6 give five records.
    for (int pass = 2; pass <= 6; ++pass) painted += "1 0 200 200 1 15\r\n";
    // The file was still empty just before the exit, so the five records below can only have been
    // written on the way out.
    EXPECT_EQ(readFile(p.root / "before"), "");
    EXPECT_EQ(readFile(p.bin() + "/savebuf.buf"), painted);
}

TEST(Recovery, WorkRestoredIsSavedAndClearedLikeAnyOther) {
    ProgramRun p;
    const std::string a = "1 40 200 200 5 15\r\n";
    writeFile(p.bin() + "/savebuf.buf", a);
    writeFile(p.bin() + "/tempf.buf", "left by a save that failed\r\n");
    passLogoScreen(p.dev);
    click(p.dev, layout::kSaveButton);
    rest(p.dev, 1);
    std::string tempfAtStart = "unread";
    p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer&) {
        if (d.waits == 2) tempfAtStart = fileExists("tempf.buf") ? "there" : "gone";
    };
    ASSERT_EQ(p.run(), 0);
    EXPECT_EQ(tempfAtStart, "gone");
    // The saved picture consists of the same records as the log, byte for byte. Saving leaves the
    // log in place, so the next run restores the work again.
    EXPECT_EQ(readFile(p.root / "images/unnamed.PIK"), a);
    EXPECT_EQ(readFile(p.bin() + "/savebuf.buf"), a);

    p.dev = HeadlessDevice{};
    passLogoScreen(p.dev);
    // The second run starts over that log and presses the new button, which must empty the log of
    // restored work too.
    click(p.dev, layout::kNewButton);
    rest(p.dev, 1);
    ASSERT_EQ(p.run(), 0);
    EXPECT_EQ(readFile(p.bin() + "/savebuf.buf"), "");
}

// The replay waits until the logo screen is passed. A run closed before that has read nothing, so
// even a torn last line is neither cut off nor set aside.
TEST(Recovery, ClosedOnTheLogoScreenTheLogStaysAsItIs) {
    ProgramRun p;
    const std::string log = "1 40 200 200 5 15\r\n1 41 2";
    writeFile(p.bin() + "/savebuf.buf", log);
    then(p.dev, 100, 100, 0, 2);  // the script ends: the window is closed
    ASSERT_EQ(p.run(), 0);
    EXPECT_EQ(readFile(p.bin() + "/savebuf.buf"), log);
    EXPECT_EQ(listFolder(p.bin()), "savebuf.buf");
}

TEST(Recovery, ALongReplayShowsProgressAndEndsOnASignal) {
    ProgramRun p;
    std::string fills;
    // Neighbouring fills alternate between colours 5 and 6, so each one has an area to repaint.
    // 40000 of them last long enough for progress to be shown more than once.
    for (int i = 0; i < 40000; ++i) fills += "3 " + std::to_string(5 + i % 2) + " 100 100 1 15\r\n";
    writeFile(p.root / "images/unnamed.PIK", fills);
    p.dev.quitWhenScriptEnds = false;
    passLogoScreen(p.dev);
    click(p.dev, layout::kOpenButton);
    then(p.dev, 100, 100, 0, 100000);
    int progressShown = 0;
    p.dev.onKeepAlive = [&](HeadlessDevice&, const Framebuffer& s) {
        // The count goes up only when the status area shows enough of colour 48, and the signal is
        // raised once, at the second time.
        if (statusPixels(s, 48) > 20 && ++progressShown == 2) std::raise(SIGTERM);
    };
    ASSERT_EQ(p.run(), 143);
    // Still 2 after the run: no further progress was shown once the signal had come.
    EXPECT_EQ(progressShown, 2);
    // The log holds exactly what was replayed before the end.
    const std::string log = readFile(p.bin() + "/savebuf.buf");
    EXPECT_GT(log.size(), 0u);
    EXPECT_LT(log.size(), fills.size());
    // The log has to be a beginning of the file, with no record skipped and none logged that had
    // not been replayed.
    EXPECT_EQ(fills.compare(0, log.size(), log), 0);
}

TEST(StartPress, HoldingTheStartButtonDoesNotExport) {
    ProgramRun p;
    // Content that an export of the canvas would replace, so an unwanted export shows up as a
    // changed file.
    const std::string kept = "0 0\r\n0 0 5 \r\n";
    writeFile(p.root / "extimgs/unnamed.PIK", kept);
    // The start button at 316,430 lies over the export button; held for a second.
    then(p.dev, layout::kExportButton, kLeft, 1);
    // The same press goes on for 60 more passes after it has left the logo screen. It must not
    // count as a new press on the button now under the mouse.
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
    then(p.dev, layout::kExportButton, 0, 70);  // longer than a double-click
    click(p.dev, layout::kExportButton);  // export
    exitButton(p.dev);
    ASSERT_EQ(p.run(), 0);
    // An export begins with a line of two numbers, here 460 and 360; with its CR LF that is the 9
    // bytes compared.
    EXPECT_EQ(readFile(p.root / "extimgs/unnamed.PIK").substr(0, 9), "460 360\r\n");
}

}  // namespace
