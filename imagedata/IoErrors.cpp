#include "IoErrors.hpp"

#include <cerrno>
#include <sys/stat.h>

namespace {
bool folderExists(const std::string& name) {
    const auto slash = name.find_last_of('/');
    if (slash == std::string::npos) return true;
    const std::string folder = slash == 0 ? std::string("/") : name.substr(0, slash);
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

int ioErrorCode(int e, IoOperation op, const std::string& name) {
    switch (e) {
        case ENOENT:
            if (op == IoOperation::ChangeDir) return kPathNotFound;
            return folderExists(name) ? kFileNotFound : kPathNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return kPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case EEXIST:
        case ETXTBSY:
        case ENXIO:  // not a regular file
            return kAccessDenied;
        case EMFILE:
        case ENFILE:
            return kTooManyOpenFiles;
        case ENOMEM:
            return kOutOfMemory;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return kDiskWriteError;
        default:
            return op == IoOperation::Read ? kDiskReadError : kDiskWriteError;
    }
}

