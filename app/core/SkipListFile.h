// The files of the port and IP skip lists: one entry per line, bytes unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view PortSkipListName = "skiplist.cfg";
inline constexpr std::string_view IpSkipListName = "ipskiplist.cfg";

// Every entry followed by CR LF; no entries, no bytes.
std::string FormatSkipList(const std::vector<std::string>& Entries);

// A NUL ends the text; CR LF, a lone CR and a lone LF end a line; text after the
// last line end is one more entry. Nothing is trimmed.
std::vector<std::string> ParseSkipList(std::string_view Bytes);

// Replaces the file's content as a whole: the new content goes to a file beside it,
// which then takes its place, so that a failed or interrupted save leaves the old
// content. The file keeps its mode, and a symbolic link stays one, its target
// taking the content. A file that could not be opened for writing (read-only, not
// a regular file, a link to nowhere) is not replaced. Raises Exception
// "Cannot create file <FileName>" or "Stream write error".
void SaveSkipList(const std::string& FileName, const std::vector<std::string>& Entries);

// The entries of the file, or nothing when there is no such file. A file that is
// there but cannot be read, or is not a regular file, raises Exception
// "Cannot open file <FileName>". Reading stops at the first NUL.
std::optional<std::vector<std::string>> LoadSkipList(const std::string& FileName);
