// The errors of the list's exports and printing. The program's own error
// classes live outside this library; these stand in for them here.
#pragma once

#include <stdexcept>
#include <string>

// An error with the text the user sees.
class EListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A run-time I/O error: its code and the message that belongs to the code.
class EListIoError : public EListError {
public:
    explicit EListIoError(int Code);
    int ErrorCode() const noexcept { return FCode; }

private:
    int FCode;
};

[[noreturn]] void RaiseError(const std::string& Message);
[[noreturn]] void RaiseIoError(int Code);
// The run-time I/O error code of a C library errno value.
int IoErrorCode(int Errno);
