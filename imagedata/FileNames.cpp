#include "FileNames.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pixelmoor {

namespace {

// About the bytes of a folder's listing that cost as much to read as one lstat
// of a name that is not there (ext4, measured: 622 entries, 20 KiB, 270 us).
constexpr std::int64_t kListingBytesPerLookup = 160;

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The entries of `folder` named `base` ignoring ASCII case, found by trying each
// spelling of its letters: how many there are (counting stops at 2) and the last.
int spellingsPresent(const std::string& folder, const std::string& base, std::string& found) {
    std::vector<std::size_t> letters;
    for (std::size_t i = 0; i < base.size(); ++i)
        if (isAsciiLetter(base[i])) letters.push_back(i);
    std::string name = folder + "/" + base;
    const std::size_t at = folder.size() + 1;
    int matches = 0;
    for (std::uint32_t spelling = 0; spelling < (std::uint32_t(1) << letters.size()) && matches < 2; ++spelling) {
        for (std::size_t k = 0; k < letters.size(); ++k) {
            const char c = base[letters[k]];
            const char lower = char(c | 0x20), upper = char(c & ~0x20);
            name[at + letters[k]] = spelling >> k & 1 ? upper : lower;
        }
        struct stat st;
        if (::lstat(name.c_str(), &st) == 0) {
            found = name.substr(at);
            ++matches;
        }
    }
    return matches;
}

// The same from the folder's listing.
int entriesPresent(const std::string& folder, const std::string& base, std::string& found) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int matches = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (::strcasecmp(e->d_name, base.c_str()) == 0) {
            found = e->d_name;
            ++matches;
        }
    }
    ::closedir(dir);
    return matches;
}

}  // namespace

std::string resolveIgnoringCase(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) return path;
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) return path;
    // A short name in a large folder: its few spellings are tried rather than
    // the whole listing read. Both find the same entries. At most 4096
    // spellings, whatever size a file system gives its folders.
    const auto letters = std::count_if(base.begin(), base.end(), isAsciiLetter);
    struct stat folderStat;
    std::string found;
    const bool bySpelling = letters <= 12 && ::stat(folder.c_str(), &folderStat) == 0 &&
                            (std::int64_t(1) << letters) * kListingBytesPerLookup < std::int64_t(folderStat.st_size);
    const int matches = bySpelling ? spellingsPresent(folder, base, found) : entriesPresent(folder, base, found);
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
