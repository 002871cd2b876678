#include "engine/files.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#if defined(__EMSCRIPTEN__)
// web/library_lumirrow.js
extern "C" void lumirrow_web_files_written();
#endif

namespace eng {

std::optional<std::string> readWholeFile(const std::string& path) {
    // A folder opens like a file on some systems and reads as nothing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream data;
    data << in.rdbuf();
    return std::move(data).str();
}

void noteFilesWritten() {
#if defined(__EMSCRIPTEN__)
    lumirrow_web_files_written();
#endif
}

}  // namespace eng
