#include "TextWriter.hpp"

#include "FileNames.hpp"
#include "PendingFiles.hpp"
#include "Uninitialised.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace pixelmoor {

namespace {

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string baseOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Longest base name of a temporary: the room the random suffix leaves under the
// system's 255-byte limit, so any name that can exist can be replaced.
constexpr std::size_t kSuffixBytes = 19;  // "." + 12 hex digits + ".part", and the leading "."
constexpr std::size_t kNameMax = 255;

// A fresh name for a temporary beside path.
std::string temporaryName(const std::string& path) {
    static std::mt19937_64 gen{std::random_device{}()};
    char suffix[20];
    std::snprintf(suffix, sizeof suffix, ".%012llx", static_cast<unsigned long long>(gen() & 0xFFFFFFFFFFFFull));
    return folderOf(path) + "." + baseOf(path).substr(0, kNameMax - kSuffixBytes) + suffix + ".part";
}

// Opens a fresh named temporary beside path; returns the descriptor or -1. The
// name is remembered for removal on a signal before the file exists, so that
// none slips through between the two.
int openNamedTemporary(const std::string& path, std::string& tempPath, mode_t mode, int& slot) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = temporaryName(path);
        slot = rememberPendingFile(tempPath);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        const int e = errno;
        forgetPendingFile(slot);
        slot = -1;
        if (e != EEXIST) {
            errno = e;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// An unnamed temporary in the folder of path (nothing is left if the process
// dies), or -1 with errno; EOPNOTSUPP and the like where the file system has none.
int openUnnamedTemporary(const std::string& path, mode_t mode) {
    const std::string folder = folderOf(path);
    return ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

bool noUnnamedTemporaries(int e) { return e == EOPNOTSUPP || e == EISDIR || e == EINVAL || e == ENOENT; }

// Gives the unnamed temporary a name: tempPath, a fresh one beside path.
int linkUnnamed(TextWriter& w) {
    const std::string viaProc = "/proc/self/fd/" + std::to_string(w.fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        w.tempPath = temporaryName(w.path);
        w.pendingSlot = rememberPendingFile(w.tempPath);
        // Without the right to link by descriptor, through its name under /proc.
        if (::linkat(w.fd, "", AT_FDCWD, w.tempPath.c_str(), AT_EMPTY_PATH) == 0 ||
            ::linkat(AT_FDCWD, viaProc.c_str(), AT_FDCWD, w.tempPath.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            w.unnamed = false;
            return 0;
        }
        const int e = errno;
        forgetPendingFile(w.pendingSlot);
        w.pendingSlot = -1;
        if (e != EEXIST) return e;
    }
    return EEXIST;
}

// The replaced file's permission bits, and its owner and group as far as the
// process may give them.
void takeOver(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        // Owner and group stay the process's own.
    }
    ::fchmod(fd, old.st_mode & 07777);
}

std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char buf[4096];
    if (!::getcwd(buf, sizeof buf)) return path;
    return std::string(buf) + "/" + path;
}

void prepare(TextWriter& w, int fd, const std::string& path) {
    w.fd = fd;
    if (!w.buffer) w.buffer = uninitialised<char>(kWriteBufferSize);
    w.used = 0;
    w.error = 0;
    w.path = absolute(path);
}

void clearPending(TextWriter& w) {
    forgetPendingFile(w.pendingSlot);
    w.pendingSlot = -1;
    w.tempPath.clear();
    w.unnamed = false;
}

// Opens the temporary of a safe replace of target (or, in a folder the user may
// not write, the file itself); returns 0 or errno.
int openReplacement(TextWriter& w, const std::string& name) {
    const std::string target = absolute(name);
    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // A name too long, or a path through something that is no folder, cannot be made either.
    if (!exists && errno != ENOENT) return errno;
    // A directory of that name cannot be replaced; say so before writing anything.
    if (exists && S_ISDIR(old.st_mode)) return EISDIR;
    // Nor a file the user may not write, which stays as it is.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    const mode_t mode = exists ? old.st_mode & 0777 : 0666;
    int fd = openUnnamedTemporary(target, mode);
    if (fd >= 0) {
        w.unnamed = true;
    } else if (noUnnamedTemporaries(errno)) {
        std::string temp;
        int slot = -1;
        fd = openNamedTemporary(target, temp, mode, slot);
        if (fd >= 0) {
            w.tempPath = temp;
            w.pendingSlot = slot;
        }
    }
    if (fd < 0) {
        const int e = errno;
        // A writable file in a folder without write permission: written in place.
        if (!exists || (e != EACCES && e != EPERM)) return e;
        fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) return errno;
        prepare(w, fd, target);
        return 0;
    }
    if (exists) takeOver(fd, old);
    prepare(w, fd, target);
    if (w.unnamed) w.tempPath = w.path;  // pending; its name is chosen when it is linked in
    return 0;
}

}  // namespace

namespace {
// The folder's entry of a renamed file reaches the disk; a folder that cannot be
// synced has lost nothing the file itself did not keep.
void syncFolderOf(const std::string& path) {
#ifdef __EMSCRIPTEN__
    // The page keeps the browser's storage itself; syncing a folder there hangs the page.
    (void)path;
#else
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#endif
}
}  // namespace

namespace textwriter_detail {

int drain(TextWriter& w) {
    if (w.error) {
        w.used = 0;
        return w.error;
    }
    std::size_t done = 0;
    while (done < w.used) {
        const ssize_t n = ::write(w.fd, w.buffer.get() + done, w.used - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            w.error = errno;
            break;
        }
        done += std::size_t(n);
    }
    w.used = 0;
    return w.error;
}

}  // namespace textwriter_detail

TextWriter::~TextWriter() { abandonText(*this); }

TextWriter::TextWriter(TextWriter&& o) noexcept
    : fd(o.fd),
      buffer(std::move(o.buffer)),
      used(o.used),
      error(o.error),
      path(std::move(o.path)),
      tempPath(std::move(o.tempPath)),
      unnamed(o.unnamed),
      pendingSlot(o.pendingSlot),
      durable(o.durable) {
    o.fd = -1;
    o.used = 0;
    o.tempPath.clear();
    o.unnamed = false;
    o.pendingSlot = -1;
}

TextWriter& TextWriter::operator=(TextWriter&& o) noexcept {
    if (this != &o) {
        abandonText(*this);
        fd = o.fd;
        buffer = std::move(o.buffer);
        used = o.used;
        error = o.error;
        path = std::move(o.path);
        tempPath = std::move(o.tempPath);
        unnamed = o.unnamed;
        pendingSlot = o.pendingSlot;
        durable = o.durable;
        o.fd = -1;
        o.used = 0;
        o.tempPath.clear();
        o.unnamed = false;
        o.pendingSlot = -1;
    }
    return *this;
}

int createText(TextWriter& w, const std::string& path, WriteMode mode) {
    abandonText(w);
    clearPending(w);
    if (path == kStandardOutputName) {
        const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) return errno;
        prepare(w, fd, path);
        return 0;
    }
    const std::string target = mode == WriteMode::ReplaceResolved ? path : resolveForWriting(path);
    w.durable = mode == WriteMode::ReplaceDurably;
    if (mode != WriteMode::InPlace) return openReplacement(w, target);
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    prepare(w, fd, target);
    return 0;
}

int appendText(TextWriter& w, const std::string& path) {
    abandonText(w);
    clearPending(w);
    const std::string target = resolveForWriting(path);
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    prepare(w, fd, target);
    return 0;
}

bool writerIsOpen(const TextWriter& w) { return w.fd >= 0; }

int flushText(TextWriter& w) { return textwriter_detail::drain(w); }

int writeBlock(TextWriter& w, const char* data, std::size_t n) {
    if (int e = textwriter_detail::drain(w)) return e;
    while (n > 0) {
        const ssize_t k = ::write(w.fd, data, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            return w.error = errno;
        }
        data += k;
        n -= std::size_t(k);
    }
    return 0;
}

int closeText(TextWriter& w) {
    if (w.fd < 0) return 0;
    int e = textwriter_detail::drain(w);
    const bool replacing = !w.tempPath.empty();
    // A replacement is on disk before it takes the old file's name, and the name after.
#ifndef __EMSCRIPTEN__
    if (!e && replacing && w.durable && ::fdatasync(w.fd) != 0 && errno != EINVAL && errno != EROFS) e = errno;
#endif
    if (!e && w.unnamed) e = linkUnnamed(w);
    if (::close(w.fd) != 0 && !e) e = errno;
    w.fd = -1;
    if (replacing) {
        if (!e && ::rename(w.tempPath.c_str(), w.path.c_str()) != 0) e = errno;
        if (!e && w.durable) syncFolderOf(w.path);
        if (e && !w.unnamed) ::unlink(w.tempPath.c_str());
        clearPending(w);
    }
    w.error = 0;
    return e;
}

void abandonText(TextWriter& w) {
    if (w.fd < 0) return;
    if (w.tempPath.empty()) textwriter_detail::drain(w);
    ::close(w.fd);
    w.fd = -1;
    if (!w.tempPath.empty() && !w.unnamed) ::unlink(w.tempPath.c_str());
    clearPending(w);
    w.used = 0;
    w.error = 0;
}

}  // namespace pixelmoor
