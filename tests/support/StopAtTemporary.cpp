// Loaded into a converter under test (LD_PRELOAD): the process stops itself
// (SIGSTOP) just after its temporary comes to be, so that a test can signal it
// at that moment instead of racing the conversion. STOP_AT_TEMPORARY says when:
// "open" (the temporary is opened, named or unnamed) or "link" (an unnamed one
// gets its name).
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>

namespace {

using OpenFunction = int (*)(const char*, int, ...);
using LinkatFunction = int (*)(int, const char*, int, const char*, int);

bool stopsAt(const char* moment) {
    const char* wanted = std::getenv("STOP_AT_TEMPORARY");
    return wanted != nullptr && std::strcmp(wanted, moment) == 0;
}

bool namesATemporary(const char* path) {
    const std::size_t n = std::strlen(path);
    return n >= 5 && std::strcmp(path + n - 5, ".part") == 0;
}

int openVia(const char* real, const char* path, int flags, va_list args) {
    mode_t mode = 0;
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    if ((flags & O_CREAT) || unnamed) mode = mode_t(va_arg(args, int));
    const auto next = reinterpret_cast<OpenFunction>(::dlsym(RTLD_NEXT, real));
    const int fd = next(path, flags, mode);
    if (fd >= 0 && (unnamed || ((flags & O_CREAT) && namesATemporary(path))) && stopsAt("open")) ::raise(SIGSTOP);
    return fd;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = openVia("open", path, flags, args);
    va_end(args);
    return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = openVia("open64", path, flags, args);
    va_end(args);
    return fd;
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    const auto next = reinterpret_cast<LinkatFunction>(::dlsym(RTLD_NEXT, "linkat"));
    const int result = next(fromFolder, from, toFolder, to, flags);
    if (result == 0 && namesATemporary(to) && stopsAt("link")) ::raise(SIGSTOP);
    return result;
}
