// Loaded first into a converter under test (LD_PRELOAD): after the first read of
// a file named in PIXELMOOR_TRUNCATE_FILE, that file is cut to half its length,
// as another program rewriting it meanwhile would.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using PreadFunction = ssize_t (*)(int, void*, size_t, off_t);
using ReadFunction = ssize_t (*)(int, void*, size_t);
bool done = false;

void cutIfNamed(int fd) {
    const char* name = std::getenv("PIXELMOOR_TRUNCATE_FILE");
    if (done || !name) return;
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return;
    target[n] = '\0';
    const std::size_t len = std::strlen(name);
    if (std::size_t(n) < len || std::strcmp(target + n - len, name) != 0) return;
    struct stat st;
    if (::fstat(fd, &st) != 0) return;
    done = true;
    ::truncate(target, st.st_size / 2);
}

}  // namespace

extern "C" ssize_t pread(int fd, void* buf, size_t n, off_t at) {
    static const auto next = reinterpret_cast<PreadFunction>(::dlsym(RTLD_NEXT, "pread"));
    const ssize_t k = next(fd, buf, n, at);
    cutIfNamed(fd);
    return k;
}

extern "C" ssize_t pread64(int fd, void* buf, size_t n, off_t at) { return pread(fd, buf, n, at); }

extern "C" ssize_t read(int fd, void* buf, size_t n) {
    static const auto next = reinterpret_cast<ReadFunction>(::dlsym(RTLD_NEXT, "read"));
    const ssize_t k = next(fd, buf, n);
    cutIfNamed(fd);
    return k;
}
