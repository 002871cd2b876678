#include "engine/files.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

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

}  // namespace eng
