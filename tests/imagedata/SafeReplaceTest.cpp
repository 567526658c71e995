// The shared way every program finds, replaces and opens files: case-blind
// names, links followed, permission bits and owner kept, no temporary in sight,
// names up to the system's limit, and readers that open plain files only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "FileNames.hpp"
#include "IoErrors.hpp"
#include "PendingFiles.hpp"
#include "TestSupport.hpp"
#include "TextScanner.hpp"
#include "TextWriter.hpp"

using namespace pixelmoor;

namespace {

// Returns the first errno met, or 0. The result of writeBytes is not looked at, because a failed
// write shows up in what closeText returns. With append set, mode plays no part.
int writeWhole(const std::string& path, WriteMode mode, const std::string& text, bool append = false) {
    TextWriter w;
    if (int e = append ? appendText(w, path) : createText(w, path, mode)) return e;
    writeBytes(w, text.data(), text.size());
    return closeText(w);
}

// Runs five folder states through four ways of writing, 20 runs in all, each in a fresh folder so
// that no run sees another's files.
TEST(SafeReplace, OneFilePerNameIgnoringCase) {
    struct Case {
        const char* what;
        std::vector<std::string> present;
        std::string written;  // the name the program writes
        std::string holder;   // the file that gets the text
        // The whole listing expected afterwards, names parted by spaces in byte order, where
        // capitals sort before small letters: cat.PIK comes before cat.pik.
        std::string folder;
    };
    const Case cases[] = {
        {"the start-up name typed in lower case", {"unnamed.PIK"}, "unnamed.pik", "unnamed.PIK", "unnamed.PIK"},
        {"upper case typed, lower case present", {"cat.pik"}, "CAT.PIK", "cat.pik", "cat.pik"},
        {"the exact name wins", {"cat.pik", "cat.PIK"}, "cat.PIK", "cat.PIK", "cat.PIK cat.pik"},
        {"several variants: the exact name is made", {"cat.pik", "Cat.PIK"}, "CAT.pik", "CAT.pik",
         "CAT.pik Cat.PIK cat.pik"},
        {"no variant", {"dog.pik"}, "cat.pik", "cat.pik", "cat.pik dog.pik"},
    };
    struct Way {
        const char* what;
        WriteMode mode;
        bool append;
        bool resolvedFirst = false;  // the caller resolves the name and the writer takes it as it is
    };
    const Way ways[] = {{"safe replace", WriteMode::ReplaceSafely, false},
                        {"in place", WriteMode::InPlace, false},
                        {"append", WriteMode::InPlace, true},
                        {"resolved by the caller", WriteMode::ReplaceResolved, false, true}};
    for (const Way& way : ways)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.what) + ": " + c.what);
            TempDir dir;
            for (const std::string& n : c.present) writeFile(dir / n, "old ");
            const std::string name = dir / c.written;
            // ReplaceResolved does no case-blind search of its own, so the name goes through
            // resolveForWriting first. Without that step, writing unnamed.pik would make a second
            // file beside unnamed.PIK.
            ASSERT_EQ(writeWhole(way.resolvedFirst ? resolveForWriting(name) : name, way.mode, "new", way.append), 0);
            EXPECT_EQ(listFolder(dir.path), c.folder);
            // Only an append to a file that was already there keeps the old text, giving "old
            // new". When CAT.pik is appended to beside cat.pik and Cat.PIK, it is a new file and
            // holds just "new".
            const bool existed = std::find(c.present.begin(), c.present.end(), c.holder) != c.present.end();
            EXPECT_EQ(readFile(dir / c.holder), std::string(way.append && existed ? "old " : "") + "new");
            // The other spellings must keep their text, which shows that the write touched one
            // file alone.
            for (const std::string& n : c.present)
                if (n != c.holder) {
                    EXPECT_EQ(readFile(dir / n), "old ") << n;
                }
        }
}

TEST(SafeReplace, LinksAreFollowed) {
    struct Case {
        const char* what;
        std::string link;        // name -> target
        // A relative target counts from the folder that holds the link, not from the working
        // directory: real/out.pik pointing to kept.pik means real/kept.pik.
        std::string target;      // as stored in the link; "@" stands for the folder
        std::string written;     // the name the program writes
        std::string holder;      // the file that gets the text
    };
    const Case cases[] = {
        {"a relative link", "out.pik", "real/kept.pik", "out.pik", "real/kept.pik"},
        {"an absolute link", "out.pik", "@/real/kept.pik", "out.pik", "real/kept.pik"},
        {"a link in a sub-folder, relative to it", "real/out.pik", "kept.pik", "real/out.pik", "real/kept.pik"},
        {"a link to a file not yet there", "out.pik", "real/new.pik", "out.pik", "real/new.pik"},
        {"a link found ignoring case", "OUT.PIK", "real/kept.pik", "out.pik", "real/kept.pik"},
        {"a link to a link", "out.pik", "mid.pik", "out.pik", "real/kept.pik"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_EQ(::mkdir((dir / "real").c_str(), 0755), 0);
        writeFile(dir / "real/kept.pik", "old");
        // Made for each case, though only the link to a link goes through it: out.pik leads to
        // mid.pik, and that to real/kept.pik.
        ASSERT_EQ(::symlink("real/kept.pik", (dir / "mid.pik").c_str()), 0);
        const std::string target = c.target[0] == '@' ? dir.path + c.target.substr(1) : c.target;
        ASSERT_EQ(::symlink(target.c_str(), (dir / c.link).c_str()), 0);
        ASSERT_EQ(writeWhole(dir / c.written, WriteMode::ReplaceSafely, "new"), 0);
        struct stat st;
        // lstat describes the link itself. stat would follow it and report a plain file even where
        // the link was intact.
        ASSERT_EQ(::lstat((dir / c.link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
        EXPECT_EQ(readFile(dir / c.holder), "new");
        // The folder of the link's final target is the one searched for leftovers, since that is
        // where the replaced file lives.
        EXPECT_EQ(listFolder(dir / "real").find(".part"), std::string::npos);
    }
}

TEST(SafeReplace, PermissionBitsAndOwnerAreKept) {
    // chmod sets the bits exactly, while a newly created file has them cut by the umask: 0666
    // under a umask of 022 becomes 0644. A replacement that did not copy the old bits would fail
    // here.
    for (const mode_t mode : {0600, 0640, 0644, 0660, 0666, 0700, 0755, 0604}) {
        // The trace prints the mode in decimal, so 0640 appears as 416.
        SCOPED_TRACE(mode);
        TempDir dir;
        writeFile(dir / "a.pik", "old");
        ASSERT_EQ(::chmod((dir / "a.pik").c_str(), mode), 0);
        ASSERT_EQ(writeWhole(dir / "a.pik", WriteMode::ReplaceSafely, "new"), 0);
        struct stat st;
        ASSERT_EQ(::stat((dir / "a.pik").c_str(), &st), 0);
        // The mask drops the file type and keeps the permission, set-id and sticky bits.
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(readFile(dir / "a.pik"), "new");
    }
    if (::geteuid() != 0) {
        std::printf("owner and group not checked: giving a file away needs the test to run as root\n");
        return;
    }
    TempDir dir;
    writeFile(dir / "a.pik", "old");
    // The owner has to differ from the running user, or a replacement owned by root would pass
    // unnoticed.
    ASSERT_EQ(::chown((dir / "a.pik").c_str(), 65534, 65534), 0);
    ASSERT_EQ(writeWhole(dir / "a.pik", WriteMode::ReplaceSafely, "new"), 0);
    struct stat st;
    ASSERT_EQ(::stat((dir / "a.pik").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

TEST(SafeReplace, NoTemporaryInTheFolderWhileWriting) {
    TempDir dir;
    writeFile(dir / "cat.pik", "old");
    TextWriter w;
    ASSERT_EQ(createText(w, dir / "cat.pik", WriteMode::ReplaceSafely), 0);
    // The numbers run together without separators, 488,890 digits in all, so a good deal of text
    // is on its way before the folder is listed.
    for (int i = 0; i < 100000; ++i) writeInt(w, i);
    ASSERT_EQ(flushText(w), 0);
    // An unnamed temporary (where the file system has them): nothing to leave behind.
    EXPECT_EQ(listFolder(dir.path), "cat.pik");
    // Closing puts the new text under the real name, so the folder is checked again for anything
    // left over from that step.
    ASSERT_EQ(closeText(w), 0);
    EXPECT_EQ(listFolder(dir.path), "cat.pik");
    EXPECT_EQ(readFile(dir / "cat.pik").substr(0, 5), "01234");
}

TEST(SafeReplace, NamesUpToTheSystemLimit) {
    struct Case {
        std::size_t length;
        int expected;
    };
    // The limit is 255 bytes for one name. Lengths just below it leave no room for a suffix: 251
    // letters and ".part" would already make 256.
    const Case cases[] = {{1, 0}, {200, 0}, {232, 0}, {233, 0}, {236, 0}, {237, 0}, {251, 0}, {255, 0}, {256, ENAMETOOLONG}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        TempDir dir;
        const std::string name(c.length, 'a');
        // The test cannot create a 256-letter file either, so that case starts from an empty
        // folder and must leave it empty.
        if (c.length <= 255) writeFile(dir / name, "old");
        EXPECT_EQ(writeWhole(dir / name, WriteMode::ReplaceSafely, "new"), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(readFile(dir / name), "new");
            EXPECT_EQ(listFolder(dir.path), name);
        } else {
            EXPECT_EQ(listFolder(dir.path), "");
        }
    }
}

// The write in a child process that runs as nobody when the test runs as root.
int writeAsOrdinaryUser(const std::string& path, const std::string& text) {
    // Giving up root cannot be undone, so it happens in a child and the test process keeps its
    // rights. The child's errno comes back as its exit status, which holds only values up to 255.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first, because after setuid the process may no longer change it. Status
        // 255 reports that the switch failed. _exit skips the exit handlers and the output buffers
        // copied from the parent.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(255);
        ::_exit(writeWhole(path, WriteMode::ReplaceSafely, text));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which matches no expected value.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Root passes permission checks regardless of the mode bits, so the write is made as an ordinary
// user.
TEST(SafeReplace, WhatTheUserMayNotWrite) {
    struct Case {
        const char* what;
        mode_t fileMode;  // 0: no file
        mode_t folderMode;
        int expected;
        std::string after;
    };
    // The file's own bits decide first: a 0444 file is refused although its 0777 folder would
    // allow a rename over it. In a 0555 folder no new name can be made, so the text goes into the
    // existing file.
    const Case cases[] = {
        {"a read-only file stays as it is", 0444, 0777, EACCES, "old"},
        {"a writable file in a folder without write permission is written in place", 0666, 0555, 0, "new"},
        {"no file in a folder without write permission", 0, 0555, EACCES, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (c.fileMode) {
            writeFile(dir / "f.pik", "old");
            ASSERT_EQ(::chmod((dir / "f.pik").c_str(), c.fileMode), 0);
        }
        // Set only after the file is made, since an ordinary user cannot add a name to a 0555
        // folder. It is put back to 0755 after the write so that entries can be removed again.
        ASSERT_EQ(::chmod(dir.path.c_str(), c.folderMode), 0);
        EXPECT_EQ(writeAsOrdinaryUser(dir / "f.pik", "new"), c.expected);
        ::chmod(dir.path.c_str(), 0755);
        EXPECT_EQ(listFolder(dir.path), c.fileMode ? "f.pik" : "");
        if (c.fileMode) {
            EXPECT_EQ(readFile(dir / "f.pik"), c.after);
            struct stat st;
            ASSERT_EQ(::stat((dir / "f.pik").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.fileMode);
        }
    }
}

// Each remembered name has a handle of zero or more. Forgetting a handle takes its name off the
// list and leaves the file alone, so "kept" outlives the removal.
TEST(PendingFiles, RemembersNamesForRemoval) {
    TempDir dir;
    writeFile(dir / "a.part", "x");
    writeFile(dir / "b.part", "x");
    writeFile(dir / "kept", "x");
    const int a = rememberPendingFile(dir / "a.part");
    const int b = rememberPendingFile(dir / "b.part");
    const int kept = rememberPendingFile(dir / "kept");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(kept, 0);
    forgetPendingFile(kept);
    removePendingFiles();
    EXPECT_EQ(listFolder(dir.path), "kept");
    // The files are gone by now; giving the handles back keeps these names out of any later
    // removal in the same process.
    forgetPendingFile(a);
    forgetPendingFile(b);
}

TEST(RegularFiles, OnlyPlainFilesOpen) {
    struct Case {
        const char* what;
        std::string name;
        int expected;
        IoError runTimeCode;  // the paint program's report for an open that fails
    };
    TempDir dir;
    writeFile(dir / "plain", "1 2\r\n");
    ASSERT_EQ(::symlink("plain", (dir / "link").c_str()), 0);
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
    // Opening a FIFO for reading normally waits for a writer, so a reader that did so would hang
    // the test here instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/null", (dir / "device").c_str()), 0);
    const Case cases[] = {
        {"a plain file", dir / "plain", 0, IoError::None},
        {"a link to one", dir / "link", 0, IoError::None},
        {"a folder", dir / "folder", EISDIR, IoError::AccessDenied},
        {"a FIFO without a writer (a blocking open would wait)", dir / "fifo", ENXIO, IoError::AccessDenied},
        {"a character device", dir / "device", ENXIO, IoError::AccessDenied},
        {"a missing file", dir / "missing", ENOENT, IoError::FileNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fd = -1;
        EXPECT_EQ(openRegularFile(c.name, fd), c.expected);
        if (c.expected == 0) {
            EXPECT_GE(fd, 0);
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "reads block as usual";
            ::close(fd);
        } else {
            // A failed open must leave no descriptor behind for the caller to close.
            EXPECT_EQ(fd, -1);
            // Only a missing file is reported as not found; EISDIR and ENXIO both become
            // AccessDenied.
            EXPECT_EQ(ioError(c.expected, IoOperation::Open, c.name), c.runTimeCode);
        }
        // Every text reader opens this way.
        TextScanner s;
        EXPECT_EQ(openScanner(s, c.name), c.expected);
        // Runs after failed opens too, so closeScanner has to accept a scanner that did not open.
        closeScanner(s);
    }
}

}  // namespace
