#include "ProgramFile.h"

std::string ProgramFile(std::string_view ProgramDir, std::string_view Name) {
    std::string fileName(ProgramDir);
    if (fileName.empty() || fileName.back() != '/') {
        fileName += '/';
    }
    return fileName.append(Name);
}
