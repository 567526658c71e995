#include "Directories.hpp"

#include <cerrno>
#include <climits>
#include <unistd.h>

#include "Runtime.hpp"

std::string GetDir() {
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf)) runError(ioErrorCode(errno, IoOperation::ChangeDir, "."), "getdir");
    return buf;
}

int tryChDir(const std::string& path) {
    if (::chdir(path.c_str()) != 0) return ioErrorCode(errno, IoOperation::ChangeDir, path);
    return 0;
}

void ChDir(const std::string& path) {
    if (int code = tryChDir(path)) runError(code, "chdir " + path);
}
