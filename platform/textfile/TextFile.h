// A buffered text file with run-time I/O errors: every failing operation
// raises EInOutError with the code of its failure.
#pragma once

#include "OpenFile.h"

#include <cstddef>
#include <memory>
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
    // Opens an existing regular file for reading.
    void Reset(const std::string& FileName);

    // Writes the line and CR LF.
    void WriteLine(std::string_view Line);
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

    void Open(const std::string& FileName, TOpenFor Purpose, Mode NewMode);
    void Require(Mode Wanted) const;
    bool Fill();
    void Append(std::string_view Data);
    // Closes the descriptor and forgets the file; the close's errno, or 0.
    int Release() noexcept;

    int FFd = -1;
    Mode FMode = Mode::Closed;
    std::unique_ptr<char[]> FBuffer;
    std::size_t FPos = 0; // next byte to read
    std::size_t FEnd = 0; // end of the bytes read, or of the bytes waiting to be written
};
