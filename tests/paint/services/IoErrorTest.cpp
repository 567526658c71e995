// The one error type of file operations: each errno becomes the run time's code
// once, by operation and by whether the folder exists, and a code reaches a
// report only as an IoError, never as a bare number that could be an errno.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <type_traits>

#include "Directories.hpp"
#include "IoErrors.hpp"
#include "RasterFile.hpp"
#include "Runtime.hpp"
#include "TestSupport.hpp"
#include "TextFiles.hpp"

using namespace pixelmoor;

namespace {

// An errno and a run-time code share numbers (ENOENT 2 and "file not found" 2,
// EIO 5 and "access denied" 5): neither may stand for the other unseen.
static_assert(!std::is_convertible_v<int, IoError>);
// With no conversion back to int either, getting the number out takes an explicit call such as
// errorNumber.
static_assert(!std::is_convertible_v<IoError, int>);
// runError does not accept a plain int as its first argument, so a caller that holds an errno has
// to turn it into an IoError before it can be reported.
static_assert(!std::is_invocable_v<decltype(&runError), int, const std::string&>);
static_assert(std::is_same_v<decltype(tryChDir(std::string())), IoError>);
static_assert(std::is_same_v<decltype(tryReset(std::declval<TextFile&>())), IoError>);
static_assert(std::is_same_v<decltype(RasterReader{}.error), IoError>);

// The errno is handed in as an argument, so a row can stand for any failure without causing it.
// Only the temporary folder itself exists: neither "name" nor "missing" is created in it, and that
// difference decides between 2 and 3 for ENOENT.
TEST(IoError, EachErrnoBecomesTheRunTimesCodeByOperationAndPlace) {
    TempDir dir;
    const std::string inFolder = dir / "name";
    const std::string inMissingFolder = dir / "missing/name";
    const struct {
        const char* what;
        int errnoValue;
        IoOperation op;
        std::string name;
        IoError expected;
        // Spelled out next to the enumerator so that errorNumber is held against a literal.
        int number;
    } cases[] = {
        {"no failure", 0, IoOperation::Open, inFolder, IoError::None, 0},
        {"a missing file in a folder that exists", ENOENT, IoOperation::Open, inFolder, IoError::FileNotFound, 2},
        {"a missing file in a missing folder", ENOENT, IoOperation::Open, inMissingFolder, IoError::PathNotFound, 3},
        {"a bare name is in the current folder", ENOENT, IoOperation::Create, "name", IoError::FileNotFound, 2},
        {"a missing folder to change to", ENOENT, IoOperation::ChangeDir, inFolder, IoError::PathNotFound, 3},
        {"a part of the path that is no folder", ENOTDIR, IoOperation::Open, inFolder, IoError::PathNotFound, 3},
        {"a name too long", ENAMETOOLONG, IoOperation::Create, inFolder, IoError::PathNotFound, 3},
        {"too many open files", EMFILE, IoOperation::Open, inFolder, IoError::TooManyOpenFiles, 4},
        {"permission denied", EACCES, IoOperation::Create, inFolder, IoError::AccessDenied, 5},
        {"a read-only file system", EROFS, IoOperation::Write, inFolder, IoError::AccessDenied, 5},
        {"a folder where a file was wanted", EISDIR, IoOperation::Open, inFolder, IoError::AccessDenied, 5},
        {"a FIFO or device", ENXIO, IoOperation::Open, inFolder, IoError::AccessDenied, 5},
        {"a failed read", EIO, IoOperation::Read, inFolder, IoError::DiskReadError, 100},
        {"a failed write (EIO is not access denied)", EIO, IoOperation::Write, inFolder, IoError::DiskWriteError, 101},
        {"a full disk", ENOSPC, IoOperation::Write, inFolder, IoError::DiskWriteError, 101},
        {"a file too large", EFBIG, IoOperation::Write, inFolder, IoError::DiskWriteError, 101},
        {"out of memory", ENOMEM, IoOperation::Open, inFolder, IoError::OutOfMemory, 203},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const IoError e = ioError(c.errnoValue, c.op, c.name);
        EXPECT_EQ(e, c.expected);
        EXPECT_EQ(errorNumber(e), c.number);
        // Only the first row has the number 0, so failed must be false there and true for the
        // others.
        EXPECT_EQ(failed(e), c.number != 0);
    }
}

// Text that does not parse sets no errno, so these codes come from the reader itself. Each is
// expected twice: as the result of readHeader and in the reader's error field.
TEST(IoError, TheReadersReportTheirOwnCodes) {
    TempDir dir;
    const struct {
        const char* what;
        std::string bytes;
        IoError header;
    } cases[] = {
        {"two numbers", "3 4\n", IoError::None},
        {"a word for a number", "three 4\n", IoError::InvalidNumericFormat},
        {"a number past 32 bits", "4294967296 4\n", IoError::InvalidNumericFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir / "f.PIK", c.bytes);
        // A new reader for each row, so an error left by the row before cannot count for this one.
        RasterReader r;
        // If the file does not open, the test stops here, since readHeader would have nothing to
        // read.
        ASSERT_EQ(openRaster(r, dir / "f.PIK", kConverterDialect), 0);
        std::int32_t w = 0, h = 0;
        // The last row's 4294967296 is 2 to the power of 32: cut down to 32 bits it would pass as
        // a width of 0, so the range has to be checked while parsing.
        EXPECT_EQ(readHeader(r, w, h), c.header);
        EXPECT_EQ(r.error, c.header);
        closeRaster(r);
    }
}

TEST(IoError, ChangingToAMissingFolderSaysPathNotFound) {
    TempDir dir;
    EXPECT_EQ(tryChDir(dir / "missing"), IoError::PathNotFound);
    writeFile(dir / "file", "");
    // Now the name exists but is a plain file, so changing to it fails with ENOTDIR instead of
    // ENOENT. Both must give code 3.
    EXPECT_EQ(tryChDir(dir / "file"), IoError::PathNotFound);
}

}  // namespace
