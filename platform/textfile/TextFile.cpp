/*
 * Moves text between a descriptor and one 64 KiB buffer that serves a single direction at a time.
 * Rewrite, Replace and Reset all end in Adopt, which starts a clean state that lasts until
 * Release. While writing, FEnd counts the waiting bytes and a bitset marks where records end;
 * while reading, FPos to FEnd is what has not been handed out yet. During a replacement FFd is
 * only a copy of a descriptor that FReplacement owns: Close commits it, Release alone drops it.
 */
#include "TextFile.h"

#include "Errors.h"
#include "OpenFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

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
    if (FReplacement) {
        Release(); // never completed: the file it was to replace stays
    } else if (IsOpen()) {
        try {
            Close();
        } catch (const EInOutError&) {
        }
    }
}

void TextFile::Adopt(int Fd, Mode NewMode) {
    FFd = Fd;
    FMode = NewMode;
    FPos = 0;
    FEnd = 0;
    // Release leaves the marks alone, so those of a file whose last flush failed have to go before
    // new records are marked.
    if (NewMode == Mode::Output) {
        FRecordEnds->reset();
    }
}

void TextFile::MakeBuffers(Mode NewMode) {
    if (!FBuffer) {
        FBuffer = std::make_unique<char[]>(BufferSize);
    }
    if (NewMode == Mode::Output && !FRecordEnds) {
        FRecordEnds = std::make_unique<TRecordEnds>();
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
    // Allocated while the local object still owns the descriptor: if memory runs out, it is closed
    // on the way out and this object stays closed.
    MakeBuffers(NewMode);
    Adopt(file.Release(), NewMode);
}

void TextFile::Rewrite(const std::string& FileName) {
    Open(FileName, TOpenFor::WritingOrCreating, Mode::Output);
}

void TextFile::Replace(const std::string& FileName) {
    if (IsOpen()) {
        Close();
    }
    TFileReplacement replacement = TFileReplacement::Begin(FileName, TBesideName::Unique);
    if (!replacement.Valid()) {
        RaiseErrno(replacement.Error());
    }
    MakeBuffers(Mode::Output);
    FReplacement.emplace(std::move(replacement));
    Adopt(FReplacement->Fd(), Mode::Output);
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
        const int errorNumber = errno;
        std::size_t kept = done;
        // Steps back to the last record end that got out. With "ab" and "cd" buffered, FEnd is 8
        // and bytes 3 and 7 are marked; if 6 bytes got out, kept falls to 4, CutBack takes 2 off
        // the file, and "cd" stays buffered with its mark moved from 7 to 3.
        while (kept > 0 && !(*FRecordEnds)[kept - 1]) {
            --kept;
        }
        if (!CutBack(done - kept)) {
            kept = done; // the file goes on from where it stands
        }
        // What did not get out whole stays, so that a later flush can still write it.
        std::memmove(FBuffer.get(), FBuffer.get() + kept, FEnd - kept);
        FEnd -= kept;
        *FRecordEnds >>= kept;
        RaiseErrno(errorNumber);
    }
    FEnd = 0;
    FRecordEnds->reset();
}

bool TextFile::CutBack(std::size_t Excess) const {
    if (Excess == 0) {
        return true;
    }
    const off_t reached = ::lseek(FFd, 0, SEEK_CUR);
    if (reached < 0) {
        return false;
    }
    const off_t cut = reached - static_cast<off_t>(Excess);
    // Truncating does not move the file offset; without the seek the next write would start past
    // the end and leave a gap of zero bytes.
    return ::ftruncate(FFd, cut) == 0 && ::lseek(FFd, cut, SEEK_SET) == cut;
}

void TextFile::WriteLine(std::string_view Line) {
    WriteRecord({Line});
}

void TextFile::WriteRecord(std::initializer_list<std::string_view> Lines) {
    Require(Mode::Output);
    std::size_t size = 0;
    for (const std::string_view line : Lines) {
        size += line.size() + 2;
    }
    // Only an empty list gives 0, as an empty line still counts its CR LF. Going on could index
    // the marks at FEnd - 1 with FEnd at 0.
    if (size == 0) {
        return;
    }
    // Room first, so that a failing write leaves nothing of this record behind.
    if (FEnd + size > BufferSize) {
        Flush();
    }
    // Such a size has already forced the flush above, so FEnd is 0 here. A single line of 65534
    // bytes still fits the buffer exactly; one of 65535 does not.
    if (size > BufferSize) {
        WriteThrough(Lines);
        return;
    }
    char* at = FBuffer.get() + FEnd;
    for (const std::string_view line : Lines) {
        at = std::copy(line.begin(), line.end(), at);
        *at++ = '\r';
        *at++ = '\n';
    }
    FEnd += size;
    (*FRecordEnds)[FEnd - 1] = true;
}

void TextFile::WriteThrough(std::initializer_list<std::string_view> Lines) {
    // The buffer is empty: the record goes straight to the file, whole or not at all.
    std::size_t done = 0;
    for (const std::string_view line : Lines) {
        for (const std::string_view part : {line, std::string_view("\r\n")}) {
            const std::size_t written = WriteAll(FFd, part);
            done += written;
            if (written < part.size()) {
                const int errorNumber = errno;
                // The count takes in the earlier parts and the written piece of this one, so the
                // cut aims at where the record began.
                CutBack(done);
                RaiseErrno(errorNumber);
            }
        }
    }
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
        // A CR may be the buffer's last byte with its LF still in the file. The test of *stop has
        // to come before Fill, which overwrites the buffer and sets FPos to 0.
        if (*stop == '\r' && (FPos < FEnd || Fill()) && FBuffer[FPos] == '\n') {
            ++FPos;
        }
        return line;
    }
}

std::size_t TextFile::ReadBlock(char* Into, std::size_t Size) {
    Require(Mode::Input);
    if (FPos < FEnd) {
        // Hands out only what is buffered, even when Size asks for more, so a short count does not
        // yet mean the end of the file.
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
    int errorNumber = 0;
    if (FReplacement) {
        FReplacement.reset(); // not committed: the file it was to replace stays
    } else if (FFd >= 0) {
        errorNumber = CloseFile(FFd);
    }
    FFd = -1;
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
    int errorNumber = 0;
    if (FReplacement) {
        // Commit closes the descriptor itself, so FFd is forgotten before Release, which would
        // otherwise close the same number again.
        errorNumber = FReplacement->Commit();
        FReplacement.reset();
        FFd = -1;
    }
    if (const int closed = Release(); errorNumber == 0) {
        errorNumber = closed;
    }
    if (errorNumber != 0) {
        RaiseErrno(errorNumber);
    }
}
