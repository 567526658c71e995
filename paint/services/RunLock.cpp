#include "RunLock.hpp"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pixelmoor {

bool lockRunFolder(RunLock& lock) {
    unlockRunFolder(lock);
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder we cannot open cannot be shared either: the work files fail later with their own report.
    if (fd < 0) return true;
    int r;
    do r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return false;
    }
    lock.fd = fd;
    return true;
}

void unlockRunFolder(RunLock& lock) {
    if (lock.fd >= 0) ::close(lock.fd);
    lock.fd = -1;
}

std::string runFolderName() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? buf : ".";
}

}  // namespace pixelmoor
