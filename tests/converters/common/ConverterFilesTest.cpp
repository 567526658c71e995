// The converters as processes writing and reading real files: one file per name
// ignoring case, a replaced file keeps what its user set, no temporary outlives
// a signal, long names work, and inputs that are no plain file are refused at
// once. Runs as an ordinary user where the tests run as root.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BmpTestWriter.hpp"
#include "ConverterRun.hpp"
#include "Palette.hpp"
#include "TestSupport.hpp"

using namespace pixelmoor;

namespace {

const std::string kFailure = "Error!!! Source file doesnt founded in converter root directory...\n";

// Cuts off everything up to and including the first " : ", which is three characters long, so only
// what follows the prompt is compared. Output without a prompt comes back whole and then shows up
// in the failed comparison.
std::string endOf(const std::string& out) {
    const auto prompt = out.find(" : ");
    return prompt == std::string::npos ? out : out.substr(prompt + 3);
}

// The name goes in as the user typed it and the extension is always .PIK, even where the file
// replaced is spelled otherwise: typing CAT with cat.PIK present still reports CAT.PIK.
std::string bmpSuccess(const std::string& name) {
    return "File was succesfully converted, PIK file name - " + name + ".PIK\nPress Any Key For Exit...\n";
}
std::string pikSuccess(const std::string& name) {
    return "File was succesfully converted, BMP file name - " + name + ".bmp\nPress Any Key For Exit...\n";
}
// The whole text after the prompt when a conversion fails with the error line. The exit code is 0
// in that case, so this text is what tells failure from success.
const std::string kFailed = kFailure + "Press Any Key For Exit...\n";

const std::string kSmallBmp = encodeBmp(TestPicture{2, 1, {{0, 0, 0}, {255, 255, 255}}}, {BmpFormat::Rgb24});
// The size comes first, then one line per pixel with column, row and colour number: the black
// pixel at 0 0 becomes 16, the white one at 1 0 becomes 15. Every pixel line ends in a space
// before CR LF, and the comparison is exact.
const std::string kSmallPikOfIt = "2 1\r\n0 0 16 \r\n1 0 15 \r\n";
// Names only one of the two pixels. The tests look no further than the first two bytes of the BMP
// made from it.
const std::string kSmallPik = "2 1\r\n0 0 34 \r\n";

// A folder the ordinary user owns.
void handOver(const std::string& path, mode_t mode) {
    // A failed ASSERT returns from this helper only; the calling test is marked failed but runs
    // on.
    ASSERT_EQ(::chown(path.c_str(), ordinaryUid(), ordinaryGid()), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// With owned false the file stays with the user the test runs as, which is someone else to the
// converter when that is root. The mode is set last and explicitly, so the umask in force at
// writeFile has no say in it.
void put(const std::string& path, const std::string& bytes, mode_t mode, bool owned = true) {
    writeFile(path, bytes);
    if (owned) {
        ASSERT_EQ(::chown(path.c_str(), ordinaryUid(), ordinaryGid()), 0);
    }
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Uses lstat, so a link reports itself and not its target; the link check further down depends on
// that. The result includes the file type bits, and 0 means there is no such path.
mode_t modeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Permission bits do not hold root back, so the read-only cases mean something only when the
// converter runs as the ordinary user.
const ConverterStart kAsUser{true, ""};

TEST(ConverterFiles, OneFilePerNameIgnoringCase) {
    struct Case {
        const char* what;
        const char* program;
        std::vector<std::string> present;  // the first is the source
        std::string typed;
        std::string written;  // the file that gets the new content
        // Names stand in byte order, capitals before small letters: "Cat.pik cat.PIK cat.bmp".
        std::string folder;   // names afterwards
    };
    // The rule these cases pin down: an output with exactly the expected name wins; failing that,
    // a single variant in other case is replaced under its own spelling; with two variants and no
    // exact name, neither is touched and the exact name is created. So cat.pik and Cat.PIK both
    // survive, and cat.PIK appears beside them.
    const Case cases[] = {
        {"bmp2pik replaces cat.pik", BMP2PIK_PATH, {"cat.bmp", "cat.pik"}, "cat", "cat.pik", "cat.bmp cat.pik"},
        {"bmp2pik given CAT replaces cat.PIK", BMP2PIK_PATH, {"cat.bmp", "cat.PIK"}, "CAT", "cat.PIK", "cat.PIK cat.bmp"},
        {"bmp2pik with the exact name present", BMP2PIK_PATH, {"cat.bmp", "cat.PIK", "Cat.pik"}, "cat", "cat.PIK",
         "Cat.pik cat.PIK cat.bmp"},
        {"bmp2pik with two variants writes the exact name", BMP2PIK_PATH, {"cat.bmp", "cat.pik", "Cat.PIK"}, "cat",
         "cat.PIK", "Cat.PIK cat.PIK cat.bmp cat.pik"},
        {"bmp2pik without any", BMP2PIK_PATH, {"cat.bmp"}, "cat", "cat.PIK", "cat.PIK cat.bmp"},
        {"pik2bmp replaces cat.BMP", PIK2BMP_PATH, {"cat.PIK", "cat.BMP"}, "cat", "cat.BMP", "cat.BMP cat.PIK"},
        {"pik2bmp given Cat replaces CAT.bmp", PIK2BMP_PATH, {"cat.PIK", "CAT.bmp"}, "Cat", "CAT.bmp", "CAT.bmp cat.PIK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared as std::string so that the text of the paths counts, not the addresses of two
        // literals.
        const bool toPik = std::string(c.program) == BMP2PIK_PATH;
        TempDir dir;
        writeFile(dir / c.present[0], toPik ? kSmallBmp : kSmallPik);
        for (std::size_t i = 1; i < c.present.size(); ++i) writeFile(dir / c.present[i], "older");
        // The first newline ends the name, the second is there for the closing "Press Any Key".
        const ConverterRun run = runConverter(c.program, dir.path, c.typed + "\n\n");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(endOf(run.out), toPik ? bmpSuccess(c.typed) : pikSuccess(c.typed));
        EXPECT_EQ(listFolder(dir.path), c.folder);
        // A PIK is compared in full. For a BMP the signature "BM" is enough to show that "older"
        // is gone.
        const std::string written = readFile(dir / c.written);
        if (toPik)
            EXPECT_EQ(written, kSmallPikOfIt);
        else
            EXPECT_EQ(written.substr(0, 2), "BM");
        // Variants that were not chosen must keep their old content.
        for (std::size_t i = 1; i < c.present.size(); ++i)
            if (c.present[i] != c.written) {
                EXPECT_EQ(readFile(dir / c.present[i]), "older") << c.present[i];
            }
    }
}

TEST(ConverterFiles, AReplacedFileKeepsWhatItsUserSet) {
    // Replaced is exit code 0 with new content, RuntimeError is exit code 1 with a message on the
    // error stream, ErrorLine is exit code 0 with the failure text on standard output. After both
    // failures the old content must still be there.
    enum class Outcome { Replaced, RuntimeError, ErrorLine };
    struct Case {
        const char* what;
        const char* program;
        std::function<void(const TempDir&, const std::string& out)> setUp;
        mode_t folderMode;
        Outcome outcome;
        // 0 means no output file is expected, which turns off the content and mode checks.
        mode_t outputMode;     // afterwards
        std::string written;   // the file that holds the output afterwards (the output itself when empty)
    };
    // Builds the set-up step for a plain existing output. The returned lambda captures by value
    // because mode and owned are gone by the time it runs.
    auto file = [](mode_t mode, bool owned = true) {
        return [=](const TempDir&, const std::string& out) { put(out, "older", mode, owned); };
    };
    // Makes the output a link to real/kept. The relative target is resolved from the folder
    // holding the link. The real folder is handed over too, so the ordinary user may create and
    // rename files there.
    auto link = [](bool absolute) {
        return [=](const TempDir& dir, const std::string& out) {
            ASSERT_EQ(::mkdir((dir / "real").c_str(), 0755), 0);
            handOver(dir / "real", 0755);
            put(dir / "real/kept", "older", 0640);
            const std::string target = absolute ? dir / "real/kept" : "real/kept";
            ASSERT_EQ(::symlink(target.c_str(), out.c_str()), 0);
        };
    };
    // A rename needs write permission on the folder only, so the 0444 and foreign 0644 files could
    // be replaced that way; the cases demand that the file's own permissions are respected.
    // Conversely, in a 0555 folder nothing can be created, and a writable file has to be rewritten
    // in place.
    const Case cases[] = {
        {"0600 stays 0600", BMP2PIK_PATH, file(0600), 0755, Outcome::Replaced, 0600, ""},
        {"0640 stays 0640", PIK2BMP_PATH, file(0640), 0755, Outcome::Replaced, 0640, ""},
        {"0755 stays 0755", BMP2PIK_PATH, file(0755), 0755, Outcome::Replaced, 0755, ""},
        {"0666 stays 0666 whatever the umask", BMP2PIK_PATH, file(0666), 0755, Outcome::Replaced, 0666, ""},
        {"0664 stays 0664", PIK2BMP_PATH, file(0664), 0755, Outcome::Replaced, 0664, ""},
        {"read-only: bmp2pik's run-time error, file unchanged", BMP2PIK_PATH, file(0444), 0755, Outcome::RuntimeError,
         0444, ""},
        {"read-only: pik2bmp's error line, file unchanged", PIK2BMP_PATH, file(0444), 0755, Outcome::ErrorLine, 0444, ""},
        {"someone else's file: run-time error", BMP2PIK_PATH, file(0644, false), 0777, Outcome::RuntimeError, 0644, ""},
        {"a relative link: its target replaced", BMP2PIK_PATH, link(false), 0755, Outcome::Replaced, 0640,
         "real/kept"},
        {"an absolute link: its target replaced", PIK2BMP_PATH, link(true), 0755, Outcome::Replaced, 0640, "real/kept"},
        {"a writable file in a folder without write permission: in place", BMP2PIK_PATH, file(0666, false), 0555,
         Outcome::Replaced, 0666, ""},
        {"the same for pik2bmp", PIK2BMP_PATH, file(0666, false), 0555, Outcome::Replaced, 0666, ""},
        {"no file in a folder without write permission: run-time error", BMP2PIK_PATH,
         [](const TempDir&, const std::string&) {}, 0555, Outcome::RuntimeError, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 0644 singles out the someone else's file case, the one row with that mode. A new row
        // with outputMode 0644 would be skipped here as well when the test is not root.
        if (c.outputMode == 0644 && ::geteuid() != 0) {
            std::printf("skipped \"%s\": a file of another user needs the test to start as root\n", c.what);
            continue;
        }
        const bool toPik = std::string(c.program) == BMP2PIK_PATH;
        TempDir dir;
        handOver(dir.path, 0755);
        put(dir / (toPik ? "pic.bmp" : "pic.PIK"), toPik ? kSmallBmp : kSmallPik, 0644);
        const std::string out = dir / (toPik ? "pic.PIK" : "pic.bmp");
        c.setUp(dir, out);
        // Set only after the source and the old output exist, since 0555 would keep an ordinary
        // user from creating them. It goes back to 0755 right after the run because files cannot
        // be removed from a folder without write permission.
        ASSERT_EQ(::chmod(dir.path.c_str(), c.folderMode), 0);
        const ConverterRun run = runConverter(c.program, dir.path, "pic\n\n", "", kAsUser);
        ::chmod(dir.path.c_str(), 0755);
        // The file whose content and mode are checked: for a link its target, otherwise the output
        // itself.
        const std::string holder = c.written.empty() ? out : dir / c.written;
        switch (c.outcome) {
            case Outcome::Replaced:
                EXPECT_EQ(run.exitCode, 0);
                EXPECT_EQ(endOf(run.out), toPik ? bmpSuccess("pic") : pikSuccess("pic"));
                if (toPik)
                    EXPECT_EQ(readFile(holder), kSmallPikOfIt);
                else
                    EXPECT_EQ(readFile(holder).substr(0, 2), "BM");
                break;
            case Outcome::RuntimeError:
                EXPECT_EQ(run.exitCode, 1);
                // rfind with position 0 tests for a prefix; what follows "at" is left open.
                EXPECT_EQ(run.err.rfind("Runtime error 5 at ", 0), 0u) << run.err;
                if (c.outputMode) {
                    EXPECT_EQ(readFile(holder), "older");
                }
                break;
            case Outcome::ErrorLine:
                EXPECT_EQ(run.exitCode, 0);
                EXPECT_EQ(endOf(run.out), kFailed);
                EXPECT_EQ(readFile(holder), "older");
                break;
        }
        if (c.outputMode) {
            // The mask drops the file type, so a regular file's 0100600 compares as 0600.
            EXPECT_EQ(modeOf(holder) & 07777, c.outputMode);
        }
        if (!c.written.empty()) {
            EXPECT_TRUE(S_ISLNK(modeOf(out))) << "the link stays a link";
        }
        // Nothing beside the files the case made.
        const std::string names = listFolder(dir.path);
        EXPECT_EQ(names.find(".part"), std::string::npos) << names;
    }
}

// Process ids of the temporaries the process has open in folder: an unnamed one
// shows as "folder/#inode (deleted)", a named one ends in ".part".
bool holdsTemporary(pid_t pid, const std::string& folder) {
    // On Linux this folder holds one link per open descriptor, and reading the link gives the path
    // of the open file.
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = ::opendir(fds.c_str());
    if (!d) return false;
    bool found = false;
    while (const dirent* e = ::readdir(d)) {
        char target[4096];
        // readlink adds no terminating zero, so the string is built from the returned length. The
        // entries "." and ".." are no links, give -1 and are skipped.
        const ssize_t n = ::readlink((fds + "/" + e->d_name).c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        const std::string t(target, std::size_t(n));
        // The slash keeps /tmp/ab from matching the folder /tmp/a. The kernel reports resolved
        // paths, so folder must be absolute and free of links to match.
        if (t.rfind(folder + "/", 0) == 0 && (t.find("/#") != std::string::npos || t.find(".part") != std::string::npos))
            found = true;
    }
    ::closedir(d);
    return found;
}

TEST(ConverterFiles, NoTemporaryOutlivesASignal) {
    // Where the converter stops itself to be signalled: as its temporary is
    // opened (unnamed, or named where the file system has no unnamed ones), or
    // as an unnamed one gets its name before the rename.
    enum class Moment { UnnamedOpened, UnnamedLinked, NamedOpened };
    struct Case {
        const char* program;
        int signo;
        Moment moment;
    };
    // Two programs, three signals and three moments give 18 cases, and SIGKILL adds two. SIGKILL
    // is paired with the unnamed temporary alone: no handler can run to remove a file that has a
    // name.
    std::vector<Case> cases;
    for (const char* program : {BMP2PIK_PATH, PIK2BMP_PATH})
        for (const int signo : {SIGINT, SIGTERM, SIGHUP})
            for (const Moment m : {Moment::UnnamedOpened, Moment::UnnamedLinked, Moment::NamedOpened})
                cases.push_back({program, signo, m});
    // An unnamed temporary is gone even after a signal that cannot be caught.
    cases.push_back({BMP2PIK_PATH, SIGKILL, Moment::UnnamedOpened});
    cases.push_back({PIK2BMP_PATH, SIGKILL, Moment::UnnamedOpened});
    for (const Case& c : cases) {
        const bool toPik = std::string(c.program) == BMP2PIK_PATH;
        const char* moment = c.moment == Moment::UnnamedOpened   ? ", unnamed temporary opened"
                             : c.moment == Moment::UnnamedLinked ? ", unnamed temporary named"
                                                                 : ", named temporary opened";
        SCOPED_TRACE(std::string(toPik ? "bmp2pik" : "pik2bmp") + ", signal " + std::to_string(c.signo) + moment);
        // The converter's input and output files live in a folder of their own so that they do not
        // appear in the listing of dir.
        TempDir dir, io;
        const std::string source = toPik ? "pic.bmp" : "pic.PIK", output = toPik ? "pic.PIK" : "pic.bmp";
        writeFile(dir / source, toPik ? kSmallBmp : kSmallPik);
        writeFile(dir / output, "older");
        writeFile(io / "in", "pic\n\n");
        ConverterStart how;
        // Two libraries are joined with a colon: the first takes unnamed temporaries away, the
        // second stops the process.
        how.preload = c.moment == Moment::NamedOpened ? std::string(NO_UNNAMED_TEMPORARIES_PATH) + ":" + STOP_AT_TEMPORARY_PATH
                                                      : STOP_AT_TEMPORARY_PATH;
        how.environment = {c.moment == Moment::UnnamedLinked ? "STOP_AT_TEMPORARY=link" : "STOP_AT_TEMPORARY=open"};
        const pid_t pid = startConverter(c.program, dir.path, io / "in", io / "out", io / "err", how);
        ASSERT_GT(pid, 0);
        int status = 0;
        // WUNTRACED makes waitpid report a stopped child too; without it the test would wait
        // forever for a process that waits to be continued.
        const bool stopped = ::waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status);
        ASSERT_TRUE(stopped) << "the conversion ended without stopping at its temporary: " << readFile(io / "err");
        // Shows that there is a temporary to clean up, without which the folder check at the end
        // would prove nothing.
        EXPECT_TRUE(holdsTemporary(pid, dir.path));
        ::kill(pid, c.signo);
        ::kill(pid, SIGCONT);
        // The signal was sent before SIGCONT, so it was already pending when the converter
        // resumed. The other way round the conversion could have finished first.
        const ConverterRun run = waitConverter(pid);
        // SIGKILL shows as death by signal. The others must end in an ordinary exit with 128 plus
        // the number, such as 130 for SIGINT and 143 for SIGTERM.
        if (c.signo == SIGKILL)
            EXPECT_EQ(run.signal, SIGKILL);
        else
            EXPECT_EQ(run.exitCode, 128 + c.signo) << readFile(io / "err");
        EXPECT_EQ(listFolder(dir.path), toPik ? "pic.PIK pic.bmp" : "pic.PIK pic.bmp");
        // The stop comes before the rename, so the earlier output must be intact.
        EXPECT_EQ(readFile(dir / output), "older");
    }
}

TEST(ConverterFiles, LongNamesWork) {
    // Whole output names of up to 255 bytes, the longest a name may be.
    for (const std::size_t total : {std::size_t(200), std::size_t(232), std::size_t(233), std::size_t(240),
                                    std::size_t(251), std::size_t(255)})
        for (const char* program : {BMP2PIK_PATH, PIK2BMP_PATH}) {
            const bool toPik = std::string(program) == BMP2PIK_PATH;
            SCOPED_TRACE(std::string(toPik ? "bmp2pik, " : "pik2bmp, ") + std::to_string(total) + " bytes");
            // Both extensions take four bytes, so a total of 255 leaves 251 for the name. Simply
            // appending ".part" to an output name of 251 bytes would already make 256, one too
            // many.
            const std::string name(total - 4, 'n');
            TempDir dir;
            writeFile(dir / (name + (toPik ? ".bmp" : ".PIK")), toPik ? kSmallBmp : kSmallPik);
            // The folder is not emptied between the rounds, so the second one, with named
            // temporaries, also replaces an existing output with a long name.
            for (const bool named : {false, true}) {
                const ConverterStart how{false, named ? NO_UNNAMED_TEMPORARIES_PATH : ""};
                const ConverterRun run = runConverter(program, dir.path, name + "\n\n", "", how);
                EXPECT_EQ(run.exitCode, 0) << run.err;
                EXPECT_EQ(endOf(run.out), toPik ? bmpSuccess(name) : pikSuccess(name));
                EXPECT_EQ(listFolder(dir.path), toPik ? name + ".PIK " + name + ".bmp" : name + ".PIK " + name + ".bmp");
            }
        }
}

TEST(ConverterFiles, InputsThatAreNoPlainFileFailAtOnce) {
    struct Case {
        const char* what;
        const char* program;
        std::function<void(const std::string& path)> make;
    };
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here;
    // /dev/zero never reaches an end. A converter that simply opened and read either one would
    // hang.
    const Case cases[] = {
        {"bmp2pik, a FIFO", BMP2PIK_PATH, [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"pik2bmp, a FIFO", PIK2BMP_PATH, [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"bmp2pik, a link to a character device", BMP2PIK_PATH,
         [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }},
        {"pik2bmp, a link to a character device", PIK2BMP_PATH,
         [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }},
        {"pik2bmp, a folder", PIK2BMP_PATH, [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool toPik = std::string(c.program) == BMP2PIK_PATH;
        TempDir dir, io;
        c.make(dir / (toPik ? "x.bmp" : "x.PIK"));
        writeFile(io / "in", "x\n\n");
        // Started without waiting, so that the test can poll the process and kill it if it hangs.
        const pid_t pid = startConverter(c.program, dir.path, io / "in", io / "out", io / "err");
        ASSERT_GT(pid, 0);
        // A guard against a hang, not a measure of speed.
        int status = 0;
        // At most 3000 waits of 10 ms, about 30 seconds. WNOHANG returns 0 while the child still
        // runs.
        for (int i = 0; i < 3000 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // If the loop has already collected the child, this call finds none and returns -1,
        // leaving status as the loop set it. Only a child still running gives 0; it is killed and
        // reaped before the test gives up.
        if (::waitpid(pid, &status, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            FAIL() << "the converter waits on its input";
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(endOf(readFile(io / "out")), kFailed);
        // The input is still there and no output or temporary was left beside it.
        EXPECT_EQ(listFolder(dir.path), toPik ? "x.bmp" : "x.PIK");
    }
}

}  // namespace
