/*
 * Keeps the painting actions as text lines in a log that survives an interrupted run.
 * openStrokeLog must come first: it scans a leftover log, copies it aside if damaged, cuts it back
 * to whole records and opens it for appending. appendStroke then buffers records and sets pending,
 * and flushStrokeLog moves them to the file and syncs it. Compaction, cutting and clearing close
 * the log and reopen it for writing, so appending can go on afterwards. After an error runError
 * ends the program, which callers notice through programEnded.
 */
#include "StrokeLog.hpp"

#include <array>
#include <vector>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Directories.hpp"
#include "Runtime.hpp"

namespace pixelmoor {

namespace {

constexpr const char* kLogName = strokeLogName;

constexpr std::size_t kCopyBufferSize = 1 << 20;

// The six fields in the order every line holds them.
template <typename Record>
auto strokeFields(Record& r) {
    // Pointers into r, so the array must not outlive it. Writer, reader and parser all loop over
    // this one list, which keeps their field order the same; changing it would make existing logs
    // read wrongly.
    return std::array{&r.tool, &r.paintColor, &r.x, &r.y, &r.brushSize, &r.otherColor};
}

bool parseLine(const char* p, const char* end, StrokeRecord& r) {
    bool first = true;
    // Fields are stored as they are parsed, so r may be partly overwritten when the result is
    // false.
    for (std::int16_t* field : strokeFields(r)) {
        if (!first && (p == end || *p++ != ' ')) return false;
        first = false;
        const bool negative = p != end && *p == '-';
        if (negative) ++p;
        int value = 0, digits = 0;
        // Six digits at most keep value below 1000000, so it cannot overflow; a seventh digit is
        // left over and fails the test for a space or CR LF.
        while (p != end && *p >= '0' && *p <= '9' && digits < 6) {
            value = value * 10 + (*p++ - '0');
            ++digits;
        }
        // The limits are those of int16_t: "-32768" passes, "32768" does not.
        if (digits == 0 || value > (negative ? 32768 : 32767)) return false;
        *field = std::int16_t(negative ? -value : value);
    }
    return end - p == 2 && p[0] == '\r' && p[1] == '\n';
}

struct LogScan {
    std::int64_t fileBytes = 0;
    std::int64_t goodBytes = 0;  // the whole records before the first damage
    std::int64_t records = 0;
};

// Streams the leftover log, stopping at its first line that is not a whole record.
LogScan scanLeftover(int fd) {
    // A line from writeStroke takes at most 43 bytes: six fields of up to six characters, such as
    // -32768, five spaces, CR and LF.
    constexpr std::size_t kLongestLine = 64;
    std::vector<char> buffer(kCopyBufferSize + kLongestLine);
    LogScan scan;
    std::size_t carried = 0;
    bool damaged = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data() + carried, kCopyBufferSize);
        if (n < 0) {
            if (errno == EINTR) continue;
            runError(ioError(errno, IoOperation::Read, kLogName), "read " + std::string(kLogName));
            return scan;
        }
        if (n == 0) break;
        scan.fileBytes += n;
        // After damage the rest is still read, but just to count fileBytes, which the caller
        // compares with goodBytes.
        if (damaged) continue;
        const char* p = buffer.data();
        const char* const end = buffer.data() + carried + std::size_t(n);
        for (;;) {
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
            if (!lf) break;
            StrokeRecord record;
            // lf + 1 includes the LF, as parseLine demands both CR and LF at the end.
            if (!parseLine(p, lf + 1, record)) {
                damaged = true;
                break;
            }
            scan.goodBytes += lf + 1 - p;
            ++scan.records;
            p = lf + 1;
        }
        carried = damaged ? 0 : std::size_t(end - p);
        if (carried > kLongestLine) damaged = true;
        // The unfinished line at the end of this block moves to the front, where the next read
        // completes it. If the file ends first, its bytes are not in goodBytes and are cut off as
        // damage.
        if (!damaged) std::memmove(buffer.data(), p, carried);
    }
    return scan;
}

void keepFailed(const std::string& name) {
    runError(ioError(errno, IoOperation::Create, name), "create " + name);
}

// Copies the leftover log as it is to the first free "savebufN.buf", on disk
// before the log itself is cut back, and names it in keptLogName. A failure
// ends the program, leaving the copy as far as it came.
void keepCopy(int from, std::string& keptLogName) {
    int to = -1;
    for (int n = 1; n < 10000 && to < 0; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "savebuf%d.buf", n);
        // O_EXCL makes the open fail with EEXIST when the name is taken, so an earlier kept copy
        // is not overwritten and the next number is tried.
        to = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (to >= 0) keptLogName = name;
        else if (errno != EEXIST) return keepFailed(name);
    }
    if (to < 0) return keepFailed("savebuf9999.buf");
    std::vector<char> buffer(kCopyBufferSize);
    // The scan left the offset at the end of the file; without this the copy would be empty.
    if (::lseek(from, 0, SEEK_SET) != 0) return keepFailed(keptLogName);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return keepFailed(keptLogName);
        if (n == 0) break;
        // A write may take fewer bytes than it was given, so the remainder is offered again.
        for (ssize_t done = 0; done < n;) {
            const ssize_t k = ::write(to, buffer.data() + done, std::size_t(n - done));
            if (k < 0 && errno == EINTR) continue;
            if (k < 0) {
                // close and unlink may change errno, so the write's error is saved and put back
                // for keepFailed.
                const int e = errno;
                ::close(to);
                ::unlink(keptLogName.c_str());
                errno = e;
                return keepFailed(keptLogName);
            }
            done += k;
        }
    }
    if (::fdatasync(to) != 0 || ::close(to) != 0) return keepFailed(keptLogName);
}

// A read-only file system refuses to unlink even a name that is not there.
bool absent(const char* name) {
    // lstat does not follow links, so a dangling link still counts as present.
    struct stat st {};
    return ::lstat(name, &st) != 0 && errno == ENOENT;
}

// Syncs a file's data; file systems that cannot sync have nothing to lose.
int syncData(int fd) {
    if (::fdatasync(fd) == 0 || errno == EINVAL || errno == EROFS) return 0;
    return errno;
}

}  // namespace

bool parseWrittenStroke(std::string_view line, StrokeRecord& r) { return parseLine(line.data(), line.data() + line.size(), r); }

void writeStroke(TextFile& f, const StrokeRecord& r) {
    bool first = true;
    for (const std::int16_t* field : strokeFields(r)) {
        if (!first) WriteChar(f, ' ');
        first = false;
        WriteInt(f, *field);
    }
    WriteLn(f);
}

StrokeRecord readStroke(TextFile& f) {
    StrokeRecord r;
    for (std::int16_t* field : strokeFields(r)) *field = ReadInt(f);
    ReadLn(f);
    return r;
}

LeftoverLog openStrokeLog(StrokeLog& log) {
    LeftoverLog leftover;
    // A save that did not finish leaves its copy behind.
    if (::unlink(compactedLogName) != 0 && errno != ENOENT) {
        const int e = errno;
        // On a read-only file system the failed unlink is harmless if there was no such file to
        // remove.
        if (e != EROFS || !absent(compactedLogName)) {
            runError(ioError(e, IoOperation::Erase, compactedLogName), "erase " + std::string(compactedLogName));
            return leftover;
        }
    }
    const int fd = ::open(kLogName, O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        const LogScan scan = scanLeftover(fd);
        // With 100 bytes in the file and 80 of them whole records, all 100 go to the copy before
        // the log is cut to 80. If the copy fails, the log is left uncut.
        if (!programEnded() && scan.goodBytes < scan.fileBytes) {
            keepCopy(fd, leftover.keptName);
            if (!programEnded() && (::ftruncate(fd, scan.goodBytes) != 0 || syncData(fd) != 0))
                runError(ioError(errno, IoOperation::Write, kLogName), "write " + std::string(kLogName));
        }
        ::close(fd);
        if (programEnded()) return leftover;
        leftover.records = scan.records;
    } else if (errno != ENOENT) {
        runError(ioError(errno, IoOperation::Open, kLogName), "open " + std::string(kLogName));
        return leftover;
    }
    // The log goes on from the records that made the screen.
    Assign(log.file, kLogName);
    // Needed also when no log was found, since the later calls expect log.file to be open for
    // output.
    Append(log.file);
    log.pending = false;
    return leftover;
}

void appendStroke(StrokeLog& log, const StrokeRecord& r) {
    writeStroke(log.file, r);
    log.pending = true;
}

bool strokesPending(const StrokeLog& log) { return log.pending; }

void flushStrokeLog(StrokeLog& log) {
    // Does nothing while the log is closed or open for reading, as the buffer belongs to output
    // mode.
    if (!log.pending || log.file.mode != TextFile::Mode::Output || programEnded()) return;
    log.pending = false;
    // The buffer must reach the file before the sync, which covers just what the system has
    // already been given.
    int e = flushText(log.file.out);
    if (!e) e = syncData(log.file.out.fd);
    if (e) runError(ioError(e, IoOperation::Write, log.file.name), "write " + log.file.place);
}

void clearStrokeLog(StrokeLog& log) {
    // The buffered records are about to be discarded with the rest, so there is nothing left to
    // flush.
    log.pending = false;
    Close(log.file);
    Rewrite(log.file);
}

void compactStrokeLog(StrokeLog& log) {
    flushStrokeLog(log);
    if (programEnded()) return;
    Close(log.file);
    TextFile compacted;
    Assign(compacted, compactedLogName);
    Rewrite(compacted);
    Reset(log.file);
    if (!Eof(log.file)) {
        StrokeRecord previous = readStroke(log.file);
        writeStroke(compacted, previous);
        while (!Eof(log.file)) {
            const StrokeRecord next = readStroke(log.file);
            // Only neighbours are compared, because the order of strokes matters to the replay: A
            // A B A becomes A B A.
            if (next == previous) continue;
            writeStroke(compacted, next);
            previous = next;
        }
    }
    // Closed here so that saveDrawing can open the finished copy by name through its own TextFile.
    Close(compacted);
    Close(log.file);
    Append(log.file);
}

std::uint64_t strokeLogLength(StrokeLog& log) {
    if (log.file.mode != TextFile::Mode::Output || programEnded()) return 0;
    struct stat st {};
    if (::fstat(log.file.out.fd, &st) != 0) {
        runError(ioError(errno, IoOperation::Read, log.file.name), "read " + log.file.place);
        return 0;
    }
    // Bytes still in the buffer count too: 400 in the file and 30 buffered give 430. Taken between
    // records, the result is the start of the next line, fit for cutStrokeLog.
    return std::uint64_t(st.st_size) + log.file.out.used;
}

std::string strokeLogText(StrokeLog& log, std::uint64_t from) {
    flushStrokeLog(log);
    std::string text;
    if (programEnded()) return text;
    const auto fail = [&text, &log](IoOperation op, const char* what) {
        runError(ioError(errno, op, log.file.name), std::string(what) + " " + log.file.place);
        text.clear();
        return text;
    };
    // A second descriptor leaves log.file open for output with its position untouched.
    const int fd = ::open(log.file.name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(IoOperation::Open, "open");
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return fail(IoOperation::Read, "read");
    }
    // With 430 bytes in the file and from = 400, the last 30 are read; from at or past the end
    // gives an empty text.
    if (std::uint64_t(st.st_size) > from) text.resize(std::size_t(std::uint64_t(st.st_size) - from));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pread(fd, text.data() + done, text.size() - done, off_t(from + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return fail(IoOperation::Read, "read");
        }
        done += std::size_t(n);
    }
    ::close(fd);
    return text;
}

std::string cutStrokeLog(StrokeLog& log, std::uint64_t length) {
    // The tail must be read before the cut. This also flushes, so length is measured against a
    // file that holds every record. length should be a line start within the log: truncate would
    // extend a shorter file with zero bytes.
    std::string tail = strokeLogText(log, length);
    // Reopened for appending: a writer left at the old end would leave a hole.
    Close(log.file);
    if (programEnded()) return tail;
    if (::truncate(log.file.name.c_str(), off_t(length)) != 0) {
        runError(ioError(errno, IoOperation::Write, log.file.name), "write " + log.file.place);
        return tail;
    }
    Append(log.file);
    // Through the flush, so the cut reaches the disk as any flush does.
    log.pending = true;
    flushStrokeLog(log);
    return tail;
}

void appendStrokeText(StrokeLog& log, const std::string& text) {
    if (text.empty() || programEnded()) return;
    // Goes through the same buffer as writeStroke, so it lands after records already waiting
    // there. The text must consist of whole lines, or the next record would join its last one.
    if (int e = writeBytes(log.file.out, text.data(), text.size())) {
        runError(ioError(e, IoOperation::Write, log.file.name), "write " + log.file.place);
        return;
    }
    log.pending = true;
    flushStrokeLog(log);
}

void removeStrokeLog(StrokeLog& log) {
    Close(log.file);
    Erase(log.file);
}

}  // namespace pixelmoor
