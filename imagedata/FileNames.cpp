#include "FileNames.hpp"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

std::string resolveIgnoringCase(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) return path;
    const auto slash = path.find_last_of('/');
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
