#include "StrokeLog.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Directories.hpp"
#include "Runtime.hpp"

namespace pixelmoor {

TextFile strokeLog;
std::string keptLogName;

namespace {
TextFile compacted;
bool pending = false;

constexpr const char* kLogName = "savebuf.buf";
constexpr const char* kDrawingsFolder = "../images";
constexpr const char* kRecoveredName = "recover.pik";

// One record of a leftover log, read as a save reads the log; false on a bad field.
bool scanStroke(TextScanner& in, StrokeRecord& r) {
    std::int16_t* fields[] = {&r.tool, &r.paintColor, &r.x, &r.y, &r.brushSize, &r.otherColor};
    for (std::int16_t* f : fields) {
        std::int64_t v = 0;
        if (failed(scanNumber(in, -32768, 32767, v))) return false;
        *f = std::int16_t(v);
    }
    return !failed(skipLine(in, LineEnd::CR));
}

int putStroke(TextWriter& out, const StrokeRecord& r) {
    const std::int16_t fields[] = {r.tool, r.paintColor, r.x, r.y, r.brushSize, r.otherColor};
    for (int i = 0; i < 6; ++i) {
        if (i > 0) writeChar(out, ' ');
        writeInt(out, fields[i]);
    }
    return writeLineEnd(out);
}

// The leftover log compacted into the drawings folder; false, with the old
// drawing of that name untouched, if anything fails.
bool compactIntoDrawings(TextScanner& in) {
    TextWriter out;
    const auto create = [&] { return ioError(createText(out, kRecoveredName, WriteMode::ReplaceSafely), IoOperation::Create, kRecoveredName); };
    if (failed(tryInFolder(kDrawingsFolder, create))) return false;
    IoError error = IoError::None;
    StrokeRecord previous;
    bool first = true;
    while (!scannerAtEnd(in, error)) {
        StrokeRecord next;
        if (!scanStroke(in, next)) {
            abandonText(out);
            return false;
        }
        if (!first && next == previous) continue;
        if (putStroke(out, next) != 0) {
            abandonText(out);
            return false;
        }
        previous = next;
        first = false;
    }
    if (failed(error)) {
        abandonText(out);
        return false;
    }
    return closeText(out) == 0;
}

// Renames the leftover log to the first free "savebufN.buf", never over a file.
bool keepLeftover() {
    for (int n = 1; n < 10000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "savebuf%d.buf", n);
        if (::link(kLogName, name) == 0) {
            keptLogName = name;
            return ::unlink(kLogName) == 0 || errno == ENOENT;
        }
        if (errno != EEXIST) break;
    }
    // Without a hard link (some file systems): a rename to a name that is free now.
    for (int n = 1; n < 10000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "savebuf%d.buf", n);
        if (::access(name, F_OK) == 0) continue;
        if (std::rename(kLogName, name) != 0) return false;
        keptLogName = name;
        return true;
    }
    return false;
}

LeftoverLog recoverLeftover() {
    TextScanner in;
    if (openScanner(in, kLogName) != 0) return LeftoverLog::None;
    IoError error = IoError::None;
    if (skipBlanksToEnd(in, error) && !failed(error)) {
        closeScanner(in);
        return LeftoverLog::None;
    }
    const bool recovered = !failed(error) && compactIntoDrawings(in);
    closeScanner(in);
    if (recovered) return LeftoverLog::Recovered;
    if (!keepLeftover()) runError(IoError::AccessDenied, "keep savebuf.buf");
    return LeftoverLog::Kept;
}

}  // namespace

void writeStroke(TextFile& f, const StrokeRecord& r) {
    WriteInt(f, r.tool);
    WriteChar(f, ' ');
    WriteInt(f, r.paintColor);
    WriteChar(f, ' ');
    WriteInt(f, r.x);
    WriteChar(f, ' ');
    WriteInt(f, r.y);
    WriteChar(f, ' ');
    WriteInt(f, r.brushSize);
    WriteChar(f, ' ');
    WriteInt(f, r.otherColor);
    WriteLn(f);
}

StrokeRecord readStroke(TextFile& f) {
    StrokeRecord r;
    r.tool = ReadInt(f);
    r.paintColor = ReadInt(f);
    r.x = ReadInt(f);
    r.y = ReadInt(f);
    r.brushSize = ReadInt(f);
    r.otherColor = ReadInt(f);
    ReadLn(f);
    return r;
}

LeftoverLog openStrokeLog() {
    keptLogName.clear();
    const LeftoverLog leftover = recoverLeftover();
    Assign(strokeLog, kLogName);
    Rewrite(strokeLog);
    pending = false;
    return leftover;
}

void appendStroke(const StrokeRecord& r) {
    writeStroke(strokeLog, r);
    pending = true;
}

bool strokesPending() { return pending; }

void flushStrokeLog() {
    if (!pending || strokeLog.mode != TextFile::Mode::Output) return;
    pending = false;
    if (int e = flushText(strokeLog.out)) runError(ioError(e, IoOperation::Write, strokeLog.name), "write " + strokeLog.place);
}

void clearStrokeLog() {
    pending = false;
    Close(strokeLog);
    Rewrite(strokeLog);
}

void compactStrokeLog() {
    pending = false;
    Close(strokeLog);
    Assign(compacted, "tempf.buf");
    Rewrite(compacted);
    Reset(strokeLog);
    if (!Eof(strokeLog)) {
        StrokeRecord previous = readStroke(strokeLog);
        writeStroke(compacted, previous);
        while (!Eof(strokeLog)) {
            const StrokeRecord next = readStroke(strokeLog);
            if (next == previous) continue;
            writeStroke(compacted, next);
            previous = next;
        }
    }
    Close(compacted);
    Close(strokeLog);
    Append(strokeLog);
}

std::uint64_t strokeLogLength() {
    if (strokeLog.mode != TextFile::Mode::Output) return 0;
    struct stat st {};
    if (::fstat(strokeLog.out.fd, &st) != 0) runError(ioError(errno, IoOperation::Read, strokeLog.name), "read " + strokeLog.place);
    return std::uint64_t(st.st_size) + strokeLog.out.used;
}

std::string strokeLogText(std::uint64_t from) {
    flushStrokeLog();
    const auto fail = [](IoOperation op, const char* what) {
        runError(ioError(errno, op, strokeLog.name), std::string(what) + " " + strokeLog.place);
    };
    std::string text;
    const int fd = ::open(strokeLog.name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(IoOperation::Open, "open");
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        fail(IoOperation::Read, "read");
    }
    if (std::uint64_t(st.st_size) > from) text.resize(std::size_t(std::uint64_t(st.st_size) - from));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pread(fd, text.data() + done, text.size() - done, off_t(from + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            fail(IoOperation::Read, "read");
        }
        done += std::size_t(n);
    }
    ::close(fd);
    return text;
}

std::string cutStrokeLog(std::uint64_t length) {
    std::string tail = strokeLogText(length);
    // Reopened for appending: a writer left at the old end would leave a hole.
    Close(strokeLog);
    if (::truncate(strokeLog.name.c_str(), off_t(length)) != 0) runError(ioError(errno, IoOperation::Write, strokeLog.name), "write " + strokeLog.place);
    Append(strokeLog);
    // Through the flush, so the cut reaches the disk as any flush does.
    pending = true;
    flushStrokeLog();
    return tail;
}

void appendStrokeText(const std::string& text) {
    if (text.empty()) return;
    if (int e = writeBytes(strokeLog.out, text.data(), text.size())) runError(ioError(e, IoOperation::Write, strokeLog.name), "write " + strokeLog.place);
    pending = true;
    flushStrokeLog();
}

void removeStrokeLog() {
    Close(strokeLog);
    Erase(strokeLog);
}

}  // namespace pixelmoor
