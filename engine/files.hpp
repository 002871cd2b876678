// Whole-file reads, for every part of the engine and the program that reads a file by its path
// (the resource lookup, the store, the font table, the string table, recordings).
#pragma once

#include <optional>
#include <string>

namespace eng {

// The bytes of the file at `path`; nothing when it is not a regular file or cannot be opened.
std::optional<std::string> readWholeFile(const std::string& path);

}  // namespace eng
