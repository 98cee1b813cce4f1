// A buffered output file for the exports; failures are run-time I/O errors.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class TExportFile {
public:
    static constexpr std::size_t BufferSize = 64 * 1024;

    TExportFile() = default;
    TExportFile(const TExportFile&) = delete;
    TExportFile& operator=(const TExportFile&) = delete;
    // Closes a file still open; a failure then cannot be reported.
    ~TExportFile();

    // Creates the file, or empties it when it exists. On failure returns the
    // errno value, else 0.
    int Create(const std::string& FileName);
    void Write(std::string_view Data);
    // Writes out what is buffered and closes the file.
    void Close();

private:
    void Flush();

    int FFd = -1;
    std::string FBuffer;
};
