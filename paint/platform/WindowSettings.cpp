/*
 * Keeps the choice between fit and whole-number scale as one line of text. The path is worked out
 * from the environment values passed in, and an empty path makes a read give false and a write
 * give a reason. Reading treats every problem as whole-number scale, while writing reports the
 * first error it meets.
 */
#include "WindowSettings.hpp"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

#include "IoErrors.hpp"
#include "TextWriter.hpp"

namespace pixelmoor {

namespace {

constexpr const char* kFitLine = "scale=fit";
constexpr const char* kWholeLine = "scale=whole";

// Creates every missing folder of `dir`; false with errno set when one cannot be made.
bool makeFolders(const std::string& dir) {
    // The search starts at 1 to skip the leading slash: "/a/b" makes "/a", then "/a/b" when no
    // slash is left. A folder that is already there gives EEXIST and counts as made.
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
    std::size_t end = text.find_first_of("\r\n");
    if (end == std::string::npos) end = text.size();
    // The whole first line must match, so "scale=fit" with either line ending is accepted, but
    // "scale=fit2" and an empty text are not.
    return text.compare(0, end, kFitLine) == 0;
}

bool readFitSetting(const std::string& path) {
    if (path.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    // Enough for the decision: the fit line has 9 characters, so a first line cut off at 64 could
    // not match anyway.
    char buffer[64];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    return parseWindowSettings(std::string(buffer, n));
}

std::string writeFitSetting(const std::string& path, bool fit) {
    if (path.empty()) return "neither XDG_CONFIG_HOME nor HOME names a folder";
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash))) return describeErrno(errno);
    // Through the safe-replace writer: a reader never sees half a file, and a
    // full disk keeps the old one.
    TextWriter w;
    int e = createText(w, path, WriteMode::ReplaceDurably);
    const std::string text = formatWindowSettings(fit);
    // Each step runs only if those before it succeeded, so e keeps the first error.
    if (!e) e = writeBytes(w, text.data(), text.size());
    if (!e) e = closeText(w);
    if (e) {
        abandonText(w);
        return describeErrno(e);
    }
    return {};
}

}  // namespace pixelmoor
