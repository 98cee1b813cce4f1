#include "TextFile.h"

#include "Errors.h"
#include "OpenFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Codes of the facility itself for a file in the wrong state.
constexpr int FileNotOpen = 103;
constexpr int FileNotOpenForInput = 104;
constexpr int FileNotOpenForOutput = 105;

[[noreturn]] void RaiseErrno(int Errno) {
    throw EInOutError(InOutErrorCode(Errno));
}

} // namespace

TextFile::~TextFile() {
    if (IsOpen()) {
        try {
            Close();
        } catch (const EInOutError&) {
        }
    }
}

void TextFile::Open(const std::string& FileName, TOpenFor Purpose, Mode NewMode) {
    if (IsOpen()) {
        Close();
    }
    TOpenedFile file = OpenRegularFile(FileName, Purpose);
    if (!file.Valid()) {
        RaiseErrno(file.Error());
    }
    // Emptied only once it is known to be a regular file that may be written.
    if (NewMode == Mode::Output && ::ftruncate(file.Get(), 0) != 0) {
        RaiseErrno(errno);
    }
    if (!FBuffer) {
        FBuffer = std::make_unique<char[]>(BufferSize);
    }
    FFd = file.Release();
    FMode = NewMode;
    FPos = 0;
    FEnd = 0;
}

void TextFile::Rewrite(const std::string& FileName) {
    Open(FileName, TOpenFor::WritingOrCreating, Mode::Output);
}

void TextFile::Reset(const std::string& FileName) {
    Open(FileName, TOpenFor::Reading, Mode::Input);
}

void TextFile::Require(Mode Wanted) const {
    if (FMode == Mode::Closed) {
        throw EInOutError(FileNotOpen);
    }
    if (FMode != Wanted) {
        throw EInOutError(Wanted == Mode::Input ? FileNotOpenForInput : FileNotOpenForOutput);
    }
}

void TextFile::Flush() {
    if (FMode == Mode::Input) {
        return;
    }
    Require(Mode::Output);
    const std::size_t done = WriteAll(FFd, std::string_view(FBuffer.get(), FEnd));
    if (done < FEnd) {
        // Keep what did not get out, so that a later flush can still write it.
        const int errorNumber = errno;
        std::memmove(FBuffer.get(), FBuffer.get() + done, FEnd - done);
        FEnd -= done;
        RaiseErrno(errorNumber);
    }
    FEnd = 0;
}

void TextFile::Append(std::string_view Data) {
    while (!Data.empty()) {
        if (FEnd == BufferSize) {
            Flush();
        }
        const std::size_t part = std::min(Data.size(), BufferSize - FEnd);
        std::memcpy(FBuffer.get() + FEnd, Data.data(), part);
        FEnd += part;
        Data.remove_prefix(part);
    }
}

void TextFile::WriteLine(std::string_view Line) {
    Require(Mode::Output);
    // Make room first, so that a failing write leaves no half line behind.
    if (FEnd + Line.size() + 2 > BufferSize) {
        Flush();
    }
    Append(Line);
    Append("\r\n");
}

bool TextFile::Fill() {
    const ssize_t read = ReadSome(FFd, FBuffer.get(), BufferSize);
    if (read < 0) {
        RaiseErrno(errno);
    }
    FPos = 0;
    FEnd = static_cast<std::size_t>(read);
    return read > 0;
}

bool TextFile::Eof() {
    Require(Mode::Input);
    return FPos == FEnd && !Fill();
}

std::string TextFile::ReadLine() {
    Require(Mode::Input);
    std::string line;
    for (;;) {
        if (FPos == FEnd && !Fill()) {
            return line;
        }
        const char* const begin = FBuffer.get() + FPos;
        const char* const end = FBuffer.get() + FEnd;
        const char* const stop =
            std::find_if(begin, end, [](char C) { return C == '\r' || C == '\n'; });
        line.append(begin, stop);
        FPos += static_cast<std::size_t>(stop - begin);
        if (stop == end) {
            continue;
        }
        ++FPos;
        if (*stop == '\r' && (FPos < FEnd || Fill()) && FBuffer[FPos] == '\n') {
            ++FPos;
        }
        return line;
    }
}

std::size_t TextFile::ReadBlock(char* Into, std::size_t Size) {
    Require(Mode::Input);
    if (FPos < FEnd) {
        const std::size_t part = std::min(Size, FEnd - FPos);
        std::memcpy(Into, FBuffer.get() + FPos, part);
        FPos += part;
        return part;
    }
    const ssize_t read = ReadSome(FFd, Into, Size);
    if (read < 0) {
        RaiseErrno(errno);
    }
    return static_cast<std::size_t>(read);
}

int TextFile::Release() noexcept {
    const int errorNumber = CloseFile(std::exchange(FFd, -1));
    FMode = Mode::Closed;
    FPos = 0;
    FEnd = 0;
    return errorNumber;
}

void TextFile::Close() {
    if (FMode == Mode::Closed) {
        throw EInOutError(FileNotOpen);
    }
    try {
        Flush();
    } catch (const EInOutError&) {
        Release();
        throw;
    }
    if (const int errorNumber = Release(); errorNumber != 0) {
        RaiseErrno(errorNumber);
    }
}
