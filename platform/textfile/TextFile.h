// A buffered text file with run-time I/O errors: every failing operation
// raises EInOutError with the code of its failure.
//
// What is written goes out in records, a line or a few lines that reach the
// file whole or not at all: when a write fails, the file is cut back to the end
// of the last record that got out whole before the error is raised, and the
// records still buffered are kept for a later flush.
#pragma once

#include "OpenFile.h"
#include "ReplaceFile.h"

#include <bitset>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TextFile {
public:
    static constexpr std::size_t BufferSize = 64 * 1024;

    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    // Closes an open file; a failure then is dropped, since a destructor cannot report it.
    ~TextFile();

    // Creates the file, or empties it when it exists, and opens it for writing.
    // Only a regular file is used (see OpenRegularFile): anything else raises
    // the error of a file that cannot be opened, and is left as it is.
    void Rewrite(const std::string& FileName);
    // Writes a new file that takes the place of FileName only when it is
    // closed, so that a failure on the way leaves FileName as it was (see
    // TFileReplacement); an unclosed one is dropped with the object.
    void Replace(const std::string& FileName);
    // Opens an existing regular file for reading.
    void Reset(const std::string& FileName);

    // Writes the line and CR LF, as one record.
    void WriteLine(std::string_view Line);
    // Writes each line and CR LF, all of them as one record.
    void WriteRecord(std::initializer_list<std::string_view> Lines);
    // Writes out what is buffered.
    void Flush();

    // Reads up to the next line end (CR LF, a lone LF or a lone CR) and drops it.
    // At the end of the file the line is empty.
    std::string ReadLine();
    bool Eof();
    // Reads up to Size bytes as they stand in the file, line ends and all, into
    // Into; 0 at the end of the file. Bytes that ReadLine has buffered come first.
    std::size_t ReadBlock(char* Into, std::size_t Size);

    // Writes out what is buffered and closes the file; it is closed also when that fails.
    void Close();
    bool IsOpen() const noexcept { return FMode != Mode::Closed; }

private:
    enum class Mode { Closed, Input, Output };

    // Bytes of the buffer after which a record ends.
    using TRecordEnds = std::bitset<BufferSize>;

    void Open(const std::string& FileName, TOpenFor Purpose, Mode NewMode);
    void MakeBuffers(Mode NewMode);
    // Takes the open descriptor on, the buffers made.
    void Adopt(int Fd, Mode NewMode);
    void Require(Mode Wanted) const;
    bool Fill();
    // A record larger than the buffer, written past it.
    void WriteThrough(std::initializer_list<std::string_view> Lines);
    // The file has Excess bytes past its last whole record: they go, or false.
    bool CutBack(std::size_t Excess) const;
    // Closes the descriptor and forgets the file; the close's errno, or 0.
    int Release() noexcept;

    int FFd = -1;
    Mode FMode = Mode::Closed;
    std::optional<TFileReplacement> FReplacement; // owns FFd while replacing
    std::unique_ptr<char[]> FBuffer;
    std::unique_ptr<TRecordEnds> FRecordEnds;
    std::size_t FPos = 0; // next byte to read
    std::size_t FEnd = 0; // end of the bytes read, or of the bytes waiting to be written
};
