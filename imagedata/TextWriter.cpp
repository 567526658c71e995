#include "TextWriter.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string baseOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens a fresh temporary in the folder of `path`; returns the descriptor or -1.
int openTemporary(const std::string& path, std::string& tempPath) {
    static std::mt19937_64 gen{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[20];
        std::snprintf(suffix, sizeof suffix, ".%012llx", static_cast<unsigned long long>(gen() & 0xFFFFFFFFFFFFull));
        tempPath = folderOf(path) + "." + baseOf(path) + suffix + ".part";
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char buf[4096];
    if (!::getcwd(buf, sizeof buf)) return path;
    return std::string(buf) + "/" + path;
}

void prepare(TextWriter& w, int fd, const std::string& path) {
    w.fd = fd;
    if (!w.buffer) w.buffer = std::make_unique<char[]>(kWriteBufferSize);
    w.used = 0;
    w.error = 0;
    w.path = absolute(path);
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
    : fd(o.fd), buffer(std::move(o.buffer)), used(o.used), error(o.error), path(std::move(o.path)), tempPath(std::move(o.tempPath)) {
    o.fd = -1;
    o.used = 0;
    o.tempPath.clear();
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
        o.fd = -1;
        o.used = 0;
        o.tempPath.clear();
    }
    return *this;
}

int createText(TextWriter& w, const std::string& path, WriteMode mode) {
    abandonText(w);
    w.tempPath.clear();
    int fd;
    if (mode == WriteMode::ReplaceSafely) {
        // A directory of that name cannot be replaced; say so before writing anything.
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
        std::string temp;
        fd = openTemporary(absolute(path), temp);
        if (fd < 0) return errno;
        w.tempPath = temp;
    } else {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return errno;
    }
    prepare(w, fd, path);
    return 0;
}

int appendText(TextWriter& w, const std::string& path) {
    abandonText(w);
    w.tempPath.clear();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    prepare(w, fd, path);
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
    if (::close(w.fd) != 0 && !e) e = errno;
    w.fd = -1;
    if (!w.tempPath.empty()) {
        if (!e && ::rename(w.tempPath.c_str(), w.path.c_str()) != 0) e = errno;
        if (e) ::unlink(w.tempPath.c_str());
        w.tempPath.clear();
    }
    w.error = 0;
    return e;
}

void abandonText(TextWriter& w) {
    if (w.fd < 0) return;
    if (w.tempPath.empty()) textwriter_detail::drain(w);
    ::close(w.fd);
    w.fd = -1;
    if (!w.tempPath.empty()) ::unlink(w.tempPath.c_str());
    w.tempPath.clear();
    w.used = 0;
    w.error = 0;
}
