/*
 * Turns errno values into the package's run-time codes, into plain words and into the report line.
 * The error number alone decides the result, except that ENOENT also depends on the disk and
 * unlisted errors depend on the operation.
 */
#include "IoErrors.hpp"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace pixelmoor {

namespace {
// A name without a slash lies in the current folder, which counts as present; "/a" checks "/".
// Since stat follows links, a link to a folder passes.
bool folderExists(const std::string& name) {
    const auto slash = name.find_last_of('/');
    if (slash == std::string::npos) return true;
    const std::string folder = slash == 0 ? std::string("/") : name.substr(0, slash);
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

IoError ioError(int e, IoOperation op, const std::string& name) {
    switch (e) {
        case 0:
            return IoError::None;
        case ENOENT:
            // Here the name is itself the folder sought, so its parent is not examined.
            if (op == IoOperation::ChangeDir) return IoError::PathNotFound;
            // For "a/b.pik" this gives 2 when folder a exists and 3 when it does not. The folder
            // is looked up now, after the failure.
            return folderExists(name) ? IoError::FileNotFound : IoError::PathNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return IoError::PathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case EEXIST:
        case ETXTBSY:
        case ENXIO:  // not a regular file
            return IoError::AccessDenied;
        case EMFILE:
        case ENFILE:
            return IoError::TooManyOpenFiles;
        case ENOMEM:
            return IoError::OutOfMemory;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return IoError::DiskWriteError;
        // Only Read yields 100; an unlisted error while opening or closing yields 101.
        default:
            return op == IoOperation::Read ? IoError::DiskReadError : IoError::DiskWriteError;
    }
}

std::string describeErrno(int e) {
    switch (e) {
        case ENOENT: return "not found";
        case ENOTDIR: return "not found (a part of the path is no folder)";
        case EACCES:
        case EPERM: return "permission denied";
        case ENOSPC:
        case EDQUOT: return "disk full";
        case EROFS: return "read-only file system";
        case EISDIR: return "is a folder";
        case EFBIG: return "too large";
        case ENOMEM: return "too large for the memory";
        default: break;
    }
    // Lowers an ASCII capital at the start, so the text matches the phrases above.
    std::string text = std::strerror(e);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
    return text;
}

void printRuntimeError(std::FILE* to, IoError code, const std::string& place) {
    std::fprintf(to, "Runtime error %d at %s.\n", errorNumber(code), place.c_str());
    std::fflush(to);
}

}  // namespace pixelmoor
