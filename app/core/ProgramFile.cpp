/*
 * Joins directory and name, adding a slash only where the directory lacks one.
 */
#include "ProgramFile.h"

std::string ProgramFile(std::string_view ProgramDir, std::string_view Name) {
    std::string FileName(ProgramDir);
    if (FileName.empty() || FileName.back() != '/')
        FileName += '/';
    return FileName.append(Name);
}
