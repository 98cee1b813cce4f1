/*
 * Maps errno values to run-time I/O codes, and those codes to the text that the exceptions carry.
 * An errno value is meant for IoErrorCode before RaiseIoError: ENOSPC becomes 101, which raises
 * EListIoError with "Disk full".
 */
#include "ListErrors.h"

#include <cerrno>

namespace {

std::string IoErrorMessage(int Code) {
    switch (Code) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        // A code without a text of its own still shows its number, as in "I/O error 103".
        return "I/O error " + std::to_string(Code);
    }
}

} // namespace

EListIoError::EListIoError(int Code) : EListError(IoErrorMessage(Code)), FCode(Code) {}

void RaiseError(const std::string& Message) {
    throw EListError(Message);
}

void RaiseIoError(int Code) {
    throw EListIoError(Code);
}

int IoErrorCode(int Errno) {
    switch (Errno) {
    case ENOENT:
    case ENOTDIR:
        return 2;
    case ENAMETOOLONG:
    case EINVAL:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return 5;
    case ENOSPC:
    case EDQUOT:
        return 101;
    default:
        return Errno;
    }
}
