// The full name of a file in the program's directory.
#pragma once

#include <string>
#include <string_view>

std::string ProgramFile(std::string_view ProgramDir, std::string_view Name);
