// The chosen file of an export that a library writes by a name of its own. The
// library writes a scratch file in a private folder, which is then copied into
// the chosen file: so the chosen file is opened, and refused, as the text
// exports open theirs, and a replaced file keeps its mode and its links.
#pragma once

#include "OpenFile.h"

#include <string>

class TExportTarget {
public:
    // Opens the chosen file for writing, leaving it as it is for now. One that
    // cannot be opened (read-only, no regular file) raises
    // "Cannot write <FileName>: <reason>".
    explicit TExportTarget(std::string FileName);
    TExportTarget(const TExportTarget&) = delete;
    TExportTarget& operator=(const TExportTarget&) = delete;
    // Removes the scratch file, and the chosen file when this made it and the
    // export never reached it.
    ~TExportTarget();

    // Where the library writes.
    const std::string& ScratchName() const { return FScratchName; }
    // Empties the chosen file and copies the scratch file into it.
    void Commit();
    [[noreturn]] void Raise(const std::string& Reason) const;

private:
    std::string FFileName;
    TOpenedFile FTarget;
    std::string FScratchDir;
    std::string FScratchName;
    bool FCommitted = false;
};
