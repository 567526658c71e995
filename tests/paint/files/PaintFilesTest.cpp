// The paint program saving drawings the way the converters write their outputs:
// the one file of a name ignoring case, links followed, permissions kept, and a
// drawing the user may not write left alone with the run-time error report.
// The program runs in a child process, as an ordinary user where the tests run as root.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProgramHarness.hpp"

using namespace pixelmoor;

namespace {

constexpr int kNameX = 40, kNameY = 452;

// Runs the program in a child that drops root's rights first; its standard
// error goes to errPath. Returns the exit code (-1 when it did not exit).
int runAsOrdinaryUser(ProgramRun& p, const std::string& errPath) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || ::dup2(err, 2) < 0) ::_exit(126);
        if (::geteuid() == 0) {
            namespace fs = std::filesystem;
            if (::chown(p.root.path.c_str(), 65534, 65534) != 0) ::_exit(126);
            for (const auto& e : fs::recursive_directory_iterator(p.root.path))
                if (::lchown(e.path().c_str(), 65534, 65534) != 0) ::_exit(126);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(126);
        }
        ::_exit(p.run());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PaintFiles, SavingReplacesAsACarefulProgramDoes) {
    struct Case {
        const char* what;
        std::string present;  // in images/, with "old" in it; empty: none
        mode_t mode;
        bool link;            // present is a link to images/real/kept.pik
        std::string typed;
        int exitCode;
        std::string holder;   // the file holding the drawing afterwards, under images/
        std::string folder;   // images/ afterwards
    };
    const Case cases[] = {
        {"a name differing in case", "cat.PIK", 0644, false, "cat", 0, "cat.PIK", "cat.PIK"},
        {"the start-up name typed", "unnamed.PIK", 0644, false, "unnamed", 0, "unnamed.PIK", "unnamed.PIK"},
        {"0600 stays 0600", "cat.pik", 0600, false, "cat", 0, "cat.pik", "cat.pik"},
        {"a link", "cat.pik", 0640, true, "cat", 0, "real/kept.pik", "cat.pik real"},
        {"a read-only drawing: run-time error 5, unchanged", "cat.pik", 0444, false, "cat", 5, "cat.pik", "cat.pik"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun p;
        const std::string images = p.root / "images";
        const std::string file = c.link ? images + "/real/kept.pik" : images + "/" + c.present;
        if (c.link) {
            ASSERT_EQ(::mkdir((images + "/real").c_str(), 0755), 0);
            ASSERT_EQ(::symlink("real/kept.pik", (images + "/" + c.present).c_str()), 0);
        }
        writeFile(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        passLogoScreen(p.dev);
        click(p.dev, kNameX, kNameY, c.typed + "\r");
        click(p.dev, layout::kSaveButton);  // Save
        rest(p.dev, 1);
        TempDir io;
        EXPECT_EQ(runAsOrdinaryUser(p, io / "err"), c.exitCode);
        EXPECT_EQ(listFolder(images), c.folder);
        EXPECT_EQ(readFile(images + "/" + c.holder), c.exitCode ? "old" : "");
        struct stat st;
        ASSERT_EQ(::stat((images + "/" + c.holder).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        if (c.exitCode) {
            EXPECT_EQ(readFile(io / "err").rfind("Runtime error 5 at ", 0), 0u) << readFile(io / "err");
        }
    }
}

}  // namespace
