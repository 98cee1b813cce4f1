// The program's error classes: handlers throw them, the error box shows them.
#pragma once

#include <exception>
#include <string>
#include <utility>

// An error that carries the text the user sees.
class Exception : public std::exception {
public:
    explicit Exception(std::string Message) : FMessage(std::move(Message)) {}

    const std::string& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

// A run-time I/O error of a text file: a code and the message that belongs to it.
class EInOutError : public Exception {
public:
    explicit EInOutError(int ErrorCode);

    int ErrorCode() const noexcept { return FErrorCode; }

private:
    int FErrorCode;
};

// The message of a run-time I/O error code, e.g. 2 "File not found", 77 "I/O error 77".
std::string InOutErrorMessage(int ErrorCode);

// The run-time I/O error code of a C library errno value.
int InOutErrorCode(int Errno);
