/*
 * Drives a TextWriter through its life and compares what is on disk at each stage. createText or
 * appendText opens it, the write calls fill it, and then either closeText completes the file or
 * abandonText gives it up. Safe replacement keeps the old file visible until the close, while
 * in-place writing changes the file directly. Errors come back as errno values from the opening,
 * flushing and closing calls.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "TestSupport.hpp"
#include "TextWriter.hpp"

using namespace pixelmoor;

namespace {

TEST(TextWriter, SafeReplaceOnlyOnceComplete) {
    TempDir dir;
    writeFile(dir / "cat.pik", "old drawing\r\n");
    TextWriter w;
    ASSERT_EQ(createText(w, dir / "cat.pik", WriteMode::ReplaceSafely), 0);
    writeInt(w, 42);
    writeLineEnd(w);
    ASSERT_EQ(flushText(w), 0);
    // Until closed, the old file is what a reader sees.
    EXPECT_EQ(readFile(dir / "cat.pik"), "old drawing\r\n");
    ASSERT_EQ(closeText(w), 0);
    EXPECT_EQ(readFile(dir / "cat.pik"), "42\r\n");
    EXPECT_EQ(listFolder(dir.path), "cat.pik");
}

TEST(TextWriter, AbandonedReplaceLeavesTheOldFileAndNoPartialFile) {
    TempDir dir;
    writeFile(dir / "cat.pik", "old drawing\r\n");
    TextWriter w;
    ASSERT_EQ(createText(w, dir / "cat.pik", WriteMode::ReplaceSafely), 0);
    // Over a million digits, so the abandoned text is far more than a few buffered bytes.
    for (int i = 0; i < 200000; ++i) writeInt(w, i);
    abandonText(w);
    EXPECT_EQ(readFile(dir / "cat.pik"), "old drawing\r\n");
    EXPECT_EQ(listFolder(dir.path), "cat.pik");
}

TEST(TextWriter, AbandonedInPlaceFileKeepsWhatWasWritten) {
    TempDir dir;
    TextWriter w;
    ASSERT_EQ(createText(w, dir / "savebuf.buf", WriteMode::InPlace), 0);
    // The count is the 16 characters of the text without its closing null; writeLineEnd adds the
    // \r\n.
    writeBytes(w, "1 0 100 200 1 15", 16);
    writeLineEnd(w);
    abandonText(w);
    EXPECT_EQ(readFile(dir / "savebuf.buf"), "1 0 100 200 1 15\r\n");
}

TEST(TextWriter, AppendKeepsExistingContent) {
    TempDir dir;
    writeFile(dir / "log", "a\r\n");
    TextWriter w;
    ASSERT_EQ(appendText(w, dir / "log"), 0);
    writeChar(w, 'b');
    writeLineEnd(w);
    ASSERT_EQ(closeText(w), 0);
    EXPECT_EQ(readFile(dir / "log"), "a\r\nb\r\n");
}

TEST(TextWriter, FailuresAreReported) {
    TempDir dir;
    TextWriter w;
    EXPECT_EQ(createText(w, dir / "missing/x.pik", WriteMode::ReplaceSafely), ENOENT);
    EXPECT_EQ(createText(w, dir / "missing/x.pik", WriteMode::InPlace), ENOENT);
    EXPECT_EQ(createText(w, dir.path, WriteMode::ReplaceSafely), EISDIR);
    // A full device: the failure shows when the buffer is written out.
    if (fileExists("/dev/full")) {
        // Opening the device succeeds, so only the close can report that nothing fits.
        ASSERT_EQ(createText(w, "/dev/full", WriteMode::InPlace), 0);
        writeInt(w, 1);
        EXPECT_EQ(closeText(w), ENOSPC);
    }
}

TEST(TextWriter, NumbersInMinimalDecimal) {
    TempDir dir;
    TextWriter w;
    ASSERT_EQ(createText(w, dir / "n", WriteMode::InPlace), 0);
    // Covers zero, a negative number and the ends of the 16-bit range, plus the largest 32-bit
    // value.
    for (std::int64_t v : {0LL, 7LL, -1LL, 32767LL, -32768LL, 2147483647LL}) {
        writeInt(w, v);
        writeChar(w, ' ');
    }
    ASSERT_EQ(closeText(w), 0);
    EXPECT_EQ(readFile(dir / "n"), "0 7 -1 32767 -32768 2147483647 ");
}

}  // namespace
