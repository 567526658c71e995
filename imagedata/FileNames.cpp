/*
 * Resolves typed names to the names on disk and opens them for reading. Writing resolves a name in
 * two stages: the case-blind lookup for reading runs first, then the links are followed from its
 * result. Opening is separate and does no lookup, so a caller that wants case ignored resolves the
 * name first.
 */
#include "FileNames.hpp"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pixelmoor {

std::string resolveIgnoringCase(const std::string& path) {
    struct stat st;
    // lstat, not stat, so a link whose target is missing still counts as an existing name.
    if (::lstat(path.c_str(), &st) == 0) return path;
    const auto slash = path.find_last_of('/');
    // The root keeps its slash: "/cat.pik" is looked up in "/", "a/cat.pik" in "a".
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) return path;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return path;
    std::string found;
    int matches = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (::strcasecmp(e->d_name, base.c_str()) == 0) {
            found = e->d_name;
            ++matches;
        }
    }
    ::closedir(dir);
    if (matches != 1) return path;
    return slash == std::string::npos ? found : path.substr(0, slash + 1) + found;
}

std::string resolveForWriting(const std::string& path) {
    std::string name = resolveIgnoringCase(path);
    // At most as many links as the system follows itself; a loop stays as it is
    // and fails when opened.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
        char target[4096];
        const ssize_t n = ::readlink(name.c_str(), target, sizeof target - 1);
        if (n <= 0) return name;
        const std::string to(target, std::size_t(n));
        const auto slash = name.find_last_of('/');
        // A relative target counts from the link's own folder: "a/x" pointing to "b.pik" becomes
        // "a/b.pik".
        name = to[0] == '/' || slash == std::string::npos ? to : name.substr(0, slash + 1) + to;
    }
    return name;
}

int openRegularFile(const std::string& path, int& fd) {
    fd = -1;
    const int d = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (d < 0) return errno;
    struct stat st;
    if (::fstat(d, &st) != 0) {
        // Saved first, since close may overwrite errno.
        const int e = errno;
        ::close(d);
        return e;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(d);
        return S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    }
    // Plain blocking reads from here on.
    ::fcntl(d, F_SETFL, ::fcntl(d, F_GETFL) & ~O_NONBLOCK);
    fd = d;
    return 0;
}

}  // namespace pixelmoor
