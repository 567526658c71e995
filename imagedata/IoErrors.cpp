/*
 * Turns an errno value into the error a report prints, using the operation and the name where
 * errno alone is ambiguous. Only a missing file makes it look at the disk again.
 */
#include "IoErrors.hpp"

#include <cerrno>
#include <sys/stat.h>

namespace pixelmoor {

namespace {
bool folderExists(const std::string& name) {
    const auto slash = name.find_last_of('/');
    // A bare name lies in the current folder, which is taken to exist.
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
            if (op == IoOperation::ChangeDir) return IoError::PathNotFound;
            // ENOENT does not tell which part is missing: for "a/b.pik" the result is FileNotFound
            // if folder "a" exists, else PathNotFound.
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
        default:
            // Any other value is blamed on the disk; everything but Read counts as a write.
            return op == IoOperation::Read ? IoError::DiskReadError : IoError::DiskWriteError;
    }
}


}  // namespace pixelmoor
