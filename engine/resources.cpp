/*
 * Turns resource names into paths of existing files and reads those files, raw or as property
 * lists. fullPath picks the file, readFile loads what it picked, and readStringArrayDict passes
 * the bytes on to parseStringArrayDict. Failures come back as empty values rather than exceptions,
 * so callers must test the result.
 */
#include "engine/resources.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/plist_read.hpp"

namespace eng {
namespace {

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Compares whole path components, so "a..b.png" passes while "x/../y.png" is refused even though
// it would stay inside the pack.
bool climbsOut(const std::string& name) {
    for (const auto& part : std::filesystem::path(name))
        if (part == "..") return true;
    return false;
}

}  // namespace

std::string Resources::fullPath(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    if (climbsOut(name)) {
        logOnce(LogLevel::Warn, "climb:" + name, "resources", "resource name \"" + name + "\" leaves the pack; refused");
        return {};
    }
    // An empty dir leaves the name as it is, and a trailing slash is not doubled: "pack" and
    // "pack/" both give "pack/a.png".
    auto join = [](const std::string& dir, const std::string& rel) {
        return dir.empty() ? rel : (dir.back() == '/' ? dir + rel : dir + "/" + rel);
    };
    // The search path outranks the language: a plain file in the first path wins over a translated
    // one in the second.
    for (const auto& dir : paths_) {
        if (!languageFolder_.empty()) {
            std::string own = join(join(dir, languageFolder_), name);
            if (isRegularFile(own)) return own;
        }
        std::string p = join(dir, name);
        if (isRegularFile(p)) return p;
    }
    return {};
}

std::optional<std::string> Resources::readFile(const std::string& name) const {
    std::string path = fullPath(name);
    if (path.empty()) return std::nullopt;
    return readWholeFile(path);
}

StringArrayDict parseStringArrayDict(const std::string& data, bool* ok) {
    StringArrayDict out;
    // Set before the first return, so a caller can tell an empty dictionary from data that did not
    // parse.
    if (ok) *ok = false;
    PlistPtr tree = parsePlist(data);
    if (!tree || plist_get_node_type(tree.get()) != PLIST_DICT) return out;
    if (ok) *ok = true;
    forEachDictItem(tree.get(), [&](const char* key, plist_t val) {
        if (plist_get_node_type(val) == PLIST_ARRAY) {
            uint32_t n = plist_array_get_size(val);
            std::vector<std::string> entries;
            entries.reserve(n);
            for (uint32_t i = 0; i < n; ++i) entries.emplace_back(stringOf(plist_array_get_item(val, i)));
            // If a key comes twice, emplace keeps the first array.
            out.emplace(key, std::move(entries));
        }
    });
    return out;
}

StringArrayDict Resources::readStringArrayDict(const std::string& name) const {
    auto data = readFile(name);
    if (!data) {
        logOnce(LogLevel::Warn, "plist-missing:" + name, "resources", "property list \"" + name + "\" not found");
        return {};
    }
    bool ok = false;
    auto dict = parseStringArrayDict(*data, &ok);
    if (!ok) logOnce(LogLevel::Warn, "plist-bad:" + name, "resources", "property list \"" + name + "\" cannot be parsed");
    return dict;
}

}  // namespace eng
