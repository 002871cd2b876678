// Whole-file reads, for every part of the engine and the program that reads a file by its path
// (the resource lookup, the store, the font table, the string table, recordings), and the note
// that files of the data folder were written.
#pragma once

#include <optional>
#include <string>

namespace eng {

// The bytes of the file at `path`; nothing when it is not a regular file or cannot be opened.
std::optional<std::string> readWholeFile(const std::string& path);

// Says that files of the data folder were written and are complete (a store flush). In the
// browser, whose file system lives in memory, the page then copies the folder into the browser's
// lasting storage; elsewhere the disk already holds them and nothing happens.
void noteFilesWritten();

}  // namespace eng
