#pragma once
// Buffered text output for every file the package writes. A file the user keeps
// (drawing, export, tile, converter output) is written to a temporary file in the
// same folder and renamed over the old one only once it is complete and closed,
// so a failure part-way leaves the old file as it was. Every write finds its file
// as a careful program does: a name differing only in case from the one file of
// the folder that has it means that file, a symbolic link means its target, and
// a replaced file keeps its permission bits (and owner and group where allowed).
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace pixelmoor {

enum class WriteMode {
    InPlace,          // create or truncate the file itself (work files)
    ReplaceSafely,    // write a temporary beside it, rename on close
    ReplaceDurably,   // as ReplaceSafely, and on disk before and after the rename (the
                      // editor's files; the converters' outputs are left to the kernel, as
                      // other tools leave theirs)
    ReplaceResolved,  // as ReplaceSafely, for a name the caller has resolved with
                      // resolveForWriting (a large folder's listing costs a small file's
                      // conversion more than its own work)
};

inline constexpr std::size_t kWriteBufferSize = 1 << 18;

struct TextWriter {
    int fd = -1;
    std::unique_ptr<char[]> buffer;
    std::size_t used = 0;
    int error = 0;          // first errno of a failed write, kept until close
    std::string path;       // the file's real name, absolute: the program may change folder while it is open
    std::string tempPath;   // non-empty while a safe replace is pending: the temporary's name
    bool unnamed = false;   // the temporary has no name until closed (it is linked in under tempPath)
    int pendingSlot = -1;   // where a named temporary is remembered for removal on a signal
    bool durable = false;   // synced before and after it takes the old file's name

    TextWriter() = default;
    TextWriter(TextWriter&& other) noexcept;
    TextWriter& operator=(TextWriter&& other) noexcept;
    ~TextWriter();          // an unfinished replacement is dropped
};

// The name that stands for standard output, written as it goes.
inline constexpr char kStandardOutputName[] = "-";

// Creates (or truncates) path; returns 0 or the errno value. A safe replace of
// an existing file the user may not write fails with EACCES and leaves it as it
// is; one in a folder the user may not write is written in place.
int createText(TextWriter& w, const std::string& path, WriteMode mode);
// Opens path for appending at its end, creating it if missing; returns 0 or errno.
int appendText(TextWriter& w, const std::string& path);
bool writerIsOpen(const TextWriter& w);

// Writes out the buffer; returns 0 or errno (also any earlier failure).
int flushText(TextWriter& w);
// Writes out the buffer, then n bytes straight from data, without copying them
// (for blocks formatted elsewhere); returns 0 or errno (also any earlier failure).
int writeBlock(TextWriter& w, const char* data, std::size_t n);
// Flushes and closes; a safe replace is renamed into place only if all went well,
// else the temporary is removed. Returns 0 or errno.
int closeText(TextWriter& w);
// Closes without keeping a pending safe replace (the old file stays as it was).
// An in-place file keeps what was written so far.
void abandonText(TextWriter& w);

namespace textwriter_detail {
int drain(TextWriter& w);
}

// Appends raw bytes; returns 0 or errno of a flush that failed.
inline int writeBytes(TextWriter& w, const char* data, std::size_t n) {
    if (kWriteBufferSize - w.used < n) {
        if (int e = textwriter_detail::drain(w)) return e;
        if (n > kWriteBufferSize) {
            // Larger than the buffer: copy in chunks.
            while (n > 0) {
                const std::size_t k = n < kWriteBufferSize ? n : kWriteBufferSize;
                std::memcpy(w.buffer.get(), data, k);
                w.used = k;
                if (int e = textwriter_detail::drain(w)) return e;
                data += k;
                n -= k;
            }
            return 0;
        }
    }
    std::memcpy(w.buffer.get() + w.used, data, n);
    w.used += n;
    return w.error;
}

inline int writeChar(TextWriter& w, char c) {
    if (w.used == kWriteBufferSize)
        if (int e = textwriter_detail::drain(w)) return e;
    w.buffer[w.used++] = c;
    return w.error;
}

inline int writeInt(TextWriter& w, std::int64_t v) {
    if (kWriteBufferSize - w.used < 24)
        if (int e = textwriter_detail::drain(w)) return e;
    char* p = w.buffer.get() + w.used;
    const auto r = std::to_chars(p, p + 24, v);
    w.used += std::size_t(r.ptr - p);
    return w.error;
}

inline int writeLineEnd(TextWriter& w) { return writeBytes(w, "\r\n", 2); }

}  // namespace pixelmoor
