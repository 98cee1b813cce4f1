/*
 * Maps errno values to run-time I/O codes, and those codes to the messages EInOutError carries.
 */
#include "Errors.h"

#include <cerrno>

// Expects a run-time code, not an errno: EACCES, 13 on Linux, would read "I/O error 13" unless
// InOutErrorCode first made it 5.
EInOutError::EInOutError(int ErrorCode)
    : Exception(InOutErrorMessage(ErrorCode)), FErrorCode(ErrorCode) {}

std::string InOutErrorMessage(int ErrorCode) {
    switch (ErrorCode) {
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
        return "I/O error " + std::to_string(ErrorCode);
    }
}

int InOutErrorCode(int Errno) {
    switch (Errno) {
    case ENOENT:
        return 2;
    case ENAMETOOLONG:
        return 3;
    // The process's and the whole system's descriptor limits share one code.
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
        return 5;
    case ENOSPC:
        return 101;
    default:
        return Errno;
    }
}
