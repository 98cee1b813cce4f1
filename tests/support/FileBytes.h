// A file's whole content as bytes, written and read back unchanged.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

inline void PutBytes(const std::string& FileName, const std::string& Bytes) {
    std::ofstream(FileName, std::ios::binary) << Bytes;
}

inline std::string GetBytes(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
