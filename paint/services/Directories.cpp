/*
 * Reads and changes the process's working directory, turning errno into IoError codes; GetDir and
 * ChDir pass a failure to runError, while tryChDir returns it.
 */
#include "Directories.hpp"

#include <cerrno>
#include <climits>
#include <unistd.h>

#include "Runtime.hpp"

using namespace pixelmoor;

std::string GetDir() {
    char buf[PATH_MAX];
    // Fails if the directory was removed or its path exceeds the buffer.
    if (!::getcwd(buf, sizeof buf)) {
        runError(ioError(errno, IoOperation::ChangeDir, "."), "getdir");
        return {};
    }
    return buf;
}

IoError tryChDir(const std::string& path) {
    if (::chdir(path.c_str()) != 0) return ioError(errno, IoOperation::ChangeDir, path);
    return IoError::None;
}

void ChDir(const std::string& path) {
    // After the end the program stays where it is, as the clean-up expects.
    if (programEnded()) return;
    if (const IoError code = tryChDir(path); failed(code)) runError(code, "chdir " + path);
}
