// The chosen file of an export that a library writes by a name of its own. The
// library writes a scratch file in a private folder; its content then goes to a
// new file beside the chosen one, which takes the chosen one's place only once
// it is complete: so the chosen file is refused as the text exports refuse
// theirs, a failed export leaves it as it was, and a replaced file keeps its
// mode and its links.
#pragma once

#include "ReplaceFile.h"

#include <string>

class TExportTarget {
public:
    // Begins replacing the chosen file, leaving it as it is for now. One that
    // cannot be replaced (read-only, no regular file) raises
    // "Cannot write <FileName>: <reason>".
    explicit TExportTarget(std::string FileName);
    TExportTarget(const TExportTarget&) = delete;
    TExportTarget& operator=(const TExportTarget&) = delete;
    // Removes the scratch file, and the new file when it never took the
    // chosen file's place.
    ~TExportTarget();

    // Where the library writes.
    const std::string& ScratchName() const { return FScratchName; }
    // Puts the scratch file's content in the chosen file's place.
    void Commit();
    [[noreturn]] void Raise(const std::string& Reason) const;

private:
    std::string FFileName;
    TFileReplacement FTarget;
    std::string FScratchDir;
    std::string FScratchName;
};
