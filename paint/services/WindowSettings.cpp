/*
 * Keeps a single yes-or-no choice as one line of text in a file. The path is built from the two
 * values the caller passes, and an empty path carries through: reading then gives false and
 * writing gives an error text. A file that cannot be opened reads as whole-number scale, whereas a
 * failed write is reported.
 */
#include "WindowSettings.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pixelmoor {

namespace {

constexpr const char* kFitLine = "scale=fit";
constexpr const char* kWholeLine = "scale=whole";

// Creates every missing folder of `dir`; false with errno set when one cannot be made.
bool makeFolders(const std::string& dir) {
    // The search starts at 1 to step over the leading slash: "/home/u/.config" makes "/home",
    // "/home/u" and then, with no slash left, the whole string. Folders that exist already are
    // passed over through EEXIST.
    for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

}  // namespace

std::string windowSettingsPath(const char* xdgConfigHome, const char* home) {
    std::string base;
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') base = xdgConfigHome;
    else if (home != nullptr && home[0] == '/') base = std::string(home) + "/.config";
    else return {};
    return base + "/pixelmoor/window";
}

std::string formatWindowSettings(bool fit) { return std::string(fit ? kFitLine : kWholeLine) + "\n"; }

bool parseWindowSettings(const std::string& text) {
    // Only the first line counts and it must match exactly: "scale=fit" ended by CR LF is
    // accepted, "scale=fits" is not.
    std::size_t end = text.find_first_of("\r\n");
    if (end == std::string::npos) end = text.size();
    return text.compare(0, end, kFitLine) == 0;
}

bool readFitSetting(const std::string& path) {
    if (path.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    char buffer[64];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    return parseWindowSettings(std::string(buffer, n));
}

std::string writeFitSetting(const std::string& path, bool fit) {
    if (path.empty()) return "neither XDG_CONFIG_HOME nor HOME names a folder";
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash))) return std::strerror(errno);
    // Written beside it and renamed over it, so a reader never sees half a file.
    const std::string temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    const std::string text = formatWindowSettings(fit);
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // Kept now because close can overwrite errno; for the same reason the codes below are copied
    // before unlink.
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        const int e = written ? errno : writeErrno;
        ::unlink(temporary.c_str());
        return std::strerror(e);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(temporary.c_str());
        return std::strerror(e);
    }
    return {};
}

}  // namespace pixelmoor
