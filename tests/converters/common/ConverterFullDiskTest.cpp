// Both converters writing onto a full disk: the output cannot be written (no
// free block) or not even created (no free inode). Either way the file that
// was there before is unchanged and no partial file is left beside it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BmpTestWriter.hpp"
#include "ConverterRun.hpp"
#include "TestSupport.hpp"

using namespace pixelmoor;

namespace {

// Runs the converter programs in a folder that has no room left and compares exit code, both
// output streams and the folder's contents with what is expected. FullFolder mounts a tiny tmpfs,
// writes the source and the old output into it, then uses up the blocks or the inodes. The prompt
// test feeds a name on standard input for four combinations of program and shortage, while the
// argument test passes options for two output formats. When the mount is not possible, both tests
// skip.
enum class Shortage { Blocks, Inodes };

// A small tmpfs mounted over a folder, holding the given files, then filled
// up; unmounted at the end.
struct FullFolder {
    std::string path;
    bool mounted = false;
    // Filled in when mounted stays false; the tests print it as the reason for skipping.
    std::string why;
    // A failed mount only leaves mounted false, so callers must check it before using the folder.
    FullFolder(const std::string& folder, Shortage shortage, const std::string& sourceName, const std::string& source,
               const std::string& oldName, const std::string& old)
        : path(folder) {
        if (::geteuid() != 0) {
            why = "needs root to mount a small tmpfs";
            return;
        }
        ::mkdir(folder.c_str(), 0755);
        // Both options cap the data at 64 KiB. With nr_inodes=16 the tmpfs root takes one inode
        // and the two files two more, which leaves at most 13 for fillers.
        const char* options = shortage == Shortage::Blocks ? "size=64k" : "size=64k,nr_inodes=16";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options) != 0) {
            why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted = true;
        // Both files have to be written before the filling starts, since afterwards there is no
        // room for them.
        writeFile(folder + "/" + sourceName, source);
        writeFile(folder + "/" + oldName, old);
        if (shortage == Shortage::Blocks) {
            const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
            static const char block[4096] = {};
            // Whole blocks go first for speed; the single bytes after them use up any remainder
            // smaller than a block.
            while (::write(fd, block, sizeof block) > 0) {
            }
            while (::write(fd, block, 1) > 0) {
            }
            ::close(fd);
        } else {
            // Has no upper bound: it ends when the inodes run out and open fails. The fillers stay
            // empty, so data blocks remain free and creating a file is what fails.
            for (int i = 0;; ++i) {
                const int fd = ::open((folder + "/filler" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                if (fd < 0) break;
                ::close(fd);
            }
        }
    }
    ~FullFolder() {
        // MNT_DETACH unmounts even if something still uses the folder. The tests declare the
        // TempDir first, so its destructor runs after this one.
        if (mounted) ::umount2(path.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same path a second time.
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;
};

// The folder's names without the fillers.
std::string namesBesideFillers(const std::string& folder) {
    std::string kept;
    // The added space ends the last name too, so "filler pic.PIK" gives "pic.PIK".
    std::string names = listFolder(folder) + " ";
    for (std::size_t start = 0, end; (end = names.find(' ', start)) != std::string::npos; start = end + 1) {
        const std::string name = names.substr(start, end - start);
        if (name.empty() || name.rfind("filler", 0) == 0) continue;
        kept += (kept.empty() ? "" : " ") + name;
    }
    return kept;
}

const std::string kFailureLine = "Error!!! Source file doesnt founded in converter root directory...\n";
const std::string kKeyPrompt = "Press Any Key For Exit...\n";

std::string sourceBmp() {
    // Mapped colours only, so every pixel becomes a record.
    TestPicture p{16, 16, {}};
    // The width is even, so this makes vertical stripes: even columns white, odd ones black.
    for (int i = 0; i < 256; ++i) p.pixels.push_back(i % 2 ? Rgb{0, 0, 0} : Rgb{255, 255, 255});
    return encodeBmp(p, {BmpFormat::Rgb24});
}

TEST(ConverterFullDisk, OutputThatCannotBeWrittenKeepsTheOldFile) {
    struct Case {
        const char* what;
        const char* program;
        Shortage shortage;
        std::string source, sourceName, outputName;
        int exitCode;
        std::string outTail;  // what follows the banner
        std::string err;
    };
    const std::string pik = "16 16\r\n0 0 16 \r\n15 15 4 \r\n";
    // Three cases expect exit code 0 despite the failure, so there the printed text is what
    // reveals it.
    const Case cases[] = {
        {"bmp2pik, no free block: the error line", BMP2PIK_PATH, Shortage::Blocks, sourceBmp(), "pic.bmp", "pic.PIK", 0,
         kFailureLine + kKeyPrompt, ""},
        {"pik2bmp, no free block: the error line", PIK2BMP_PATH, Shortage::Blocks, pik, "pic.PIK", "pic.bmp", 0,
         kFailureLine + kKeyPrompt, ""},
        {"bmp2pik, no free inode: the run-time error report", BMP2PIK_PATH, Shortage::Inodes, sourceBmp(), "pic.bmp",
         "pic.PIK", 1, "", "Runtime error 101 at pic.PIK.\n"},
        {"pik2bmp, no free inode: the error line", PIK2BMP_PATH, Shortage::Inodes, pik, "pic.PIK", "pic.bmp", 0,
         kFailureLine + kKeyPrompt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string old = "the output of an earlier run";
        FullFolder full(dir / "disk", c.shortage, c.sourceName, c.source, c.outputName, old);
        // Leaves the whole test, not just this case.
        if (!full.mounted) GTEST_SKIP() << full.why;
        // The first line answers the name prompt, the empty second one is for the key prompt.
        const ConverterRun run = runConverter(c.program, full.path, "pic\n\n");
        EXPECT_EQ(run.exitCode, c.exitCode);
        const std::string banner = "Type file name (without extension) : ";
        const std::size_t bannerEnd = run.out.find(banner);
        // Must stop here: npos plus the banner's length would wrap round to a small offset and the
        // wrong text would be compared.
        ASSERT_NE(bannerEnd, std::string::npos) << run.out;
        EXPECT_EQ(run.out.substr(bannerEnd + banner.size()), c.outTail);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(readFile(full.path + "/" + c.outputName), old);
        // Byte order puts "pic.PIK" before "pic.bmp", as capitals sort first, whichever of them is
        // the source.
        const std::string expectedNames = c.sourceName < c.outputName ? c.sourceName + " " + c.outputName
                                                                      : c.outputName + " " + c.sourceName;
        EXPECT_EQ(namesBesideFillers(full.path), expectedNames);
    }
}

}  // namespace

namespace {

// Argument mode on a full disk, BMP and PNG alike: "disk full", the old file kept.
TEST(ConverterFullDisk, ArgumentModeSaysDiskFullAndKeepsTheOldFile) {
    const std::string pik = "16 16\r\n0 0 16 \r\n15 15 4 \r\n";
    for (const char* format : {"bmp", "png"}) {
        SCOPED_TRACE(format);
        TempDir dir;
        const std::string old = "the output of an earlier run";
        const std::string output = std::string("pic.") + format;
        FullFolder full(dir / "disk", Shortage::Blocks, "pic.PIK", pik, output, old);
        if (!full.mounted) GTEST_SKIP() << full.why;
        const ConverterRun run = runConverterWith(PIK2BMP_PATH, full.path, {{"-f", format, "pic.PIK"}});
        // Unlike the error line at the prompt, this failure shows in the exit code, and its
        // message goes to standard error.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "pik2bmp: pic.PIK: " + output + ": disk full\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(readFile(full.path + "/" + output), old);
        EXPECT_EQ(namesBesideFillers(full.path), "pic.PIK " + output);
    }
}

}  // namespace
