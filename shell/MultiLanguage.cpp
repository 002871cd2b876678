/*
 * Looks up texts by key and language in a parsed table that is shared by the whole process. Each
 * lookup stats the file and compares the result with the stamp of the last read, so the table is
 * parsed again only after a difference. A lookup that finds no entry falls back to the key itself,
 * which keeps screens working without the file.
 */
#include "shell/MultiLanguage.hpp"

#include <sys/stat.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "shell/Globals.hpp"
#include "shell/Languages.hpp"

namespace {

// What identifies one version of the file on disk.
struct FileStamp {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    // Stays -1 when stat fails, so a missing file has a stable stamp too: it is not read again on
    // each lookup, and its appearance counts as a change.
    off_t size = -1;
    timespec modified{};

    bool operator==(const FileStamp& o) const {
        return path == o.path && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

struct Cache {
    std::mutex mutex;
    bool valid = false;
    FileStamp stamp;
    // Shared and const: a caller still holding the old table can go on reading it after a reload
    // or a reset.
    std::shared_ptr<const eng::StringArrayDict> table;
};

Cache& cache() {
    static Cache c;
    return c;
}

FileStamp stampOf(const std::string& path) {
    FileStamp s;
    s.path = path;
    struct stat st {};
    if (!path.empty() && ::stat(path.c_str(), &st) == 0) {
        s.device = st.st_dev;
        s.inode = st.st_ino;
        s.size = st.st_size;
        s.modified = st.st_mtim;
    }
    return s;
}

std::shared_ptr<const eng::StringArrayDict> readTable(const std::string& path) {
    // Failures return this empty table instead of null, because lookup dereferences the result
    // without a check.
    auto empty = std::make_shared<const eng::StringArrayDict>();
    if (path.empty()) {
        eng::logOnce(eng::LogLevel::Warn, "multilanguage-missing", "text",
                     std::string(kMultiLanguageFile) + " is missing: texts show their keys");
        return empty;
    }
    bool ok = false;
    auto table = std::make_shared<const eng::StringArrayDict>(
        eng::parseStringArrayDict(eng::readWholeFile(path).value_or(""), &ok));
    if (!ok) {
        eng::logOnce(eng::LogLevel::Warn, "multilanguage-broken:" + path, "text",
                     path + " is not a readable string table: texts show their keys");
        return empty;
    }
    return table;
}

std::string lookup(const std::string& key, int language) {
    // The temporary shared_ptr lives until the end of this statement, and the text is returned by
    // value, so a reload meanwhile cannot pull the table away.
    return lookupMultiLanguage(*multiLanguageTable(), key, language);
}

}  // namespace

std::shared_ptr<const eng::StringArrayDict> multiLanguageTable() {
    std::string path = eng::Engine::exists() ? eng::resources().fullPath(kMultiLanguageFile) : std::string();
    // Stamped before reading: if the file changes in between, the older stamp is stored and the
    // next call reads again.
    FileStamp now = stampOf(path);
    Cache& c = cache();
    // Held through the read as well, so threads arriving together wait for one parse.
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.valid || !(c.stamp == now)) {
        c.table = readTable(path);
        c.stamp = now;
        c.valid = true;
    }
    return c.table;
}

void resetMultiLanguageCache() {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.valid = false;
    c.table.reset();
}

bool multiLanguageTableKept() {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.valid;
}

std::string lookupMultiLanguage(const eng::StringArrayDict& table, const std::string& key, int language) {
    auto it = table.find(key);
    if (it == table.end()) {
        eng::logOnce(eng::LogLevel::Warn, "text-missing:" + key, "text", "no text for key \"" + key + "\"");
        return key;
    }
    // The sign is tested before the cast, which would turn -1 into a huge index. With 55 entries
    // the valid languages are 0 to 54.
    if (language < 0 || size_t(language) >= it->second.size()) {
        eng::logOnce(eng::LogLevel::Warn, "text-short:" + key + ":" + std::to_string(language), "text",
                     eng::formatv("no text for key \"%s\" in language %d (%zu entries)", key.c_str(), language,
                                  it->second.size()));
        return key;
    }
    return it->second[size_t(language)];
}

std::string TeskMultiLanguageString(const std::string& key) {
    settleLanguageID();
    return lookup(key, LanguageID);
}

std::string TeskMultiLanguageString1(const std::string& key) { return lookup(key, kEnglish); }
