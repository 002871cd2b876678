// UserDefaults: the persistent key-value settings store (bool, integer and string values by key).
// Stored as an XML property list. flush() writes a temporary file, fsyncs it, renames it over the
// old file and fsyncs the folder, so a killed process leaves either the old or the new file.
// Texts are kept as XML can hold them (no control characters but tab and line breaks, valid
// UTF-8) and at most kMaxTextBytes long, so what is written always reads back the same.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

class EventLog;

class UserDefaults {
public:
    using Value = std::variant<bool, int64_t, std::string>;

    // The longest text a key keeps (a name is ten characters; this bounds a damaged file's).
    static constexpr size_t kMaxTextBytes = 4096;

    // Opens (or starts) the store kept in `filePath`. A file that cannot be parsed (not a property
    // list, not a dictionary, a NUL byte inside a key or text) is renamed to "<file>.corrupt-<time>"
    // (never deleted) and the store starts empty, with a warning.
    explicit UserDefaults(std::string filePath, EventLog* events = nullptr);

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;
    bool hasKey(const std::string& key) const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setStringForKey(const std::string& key, const std::string& value);

    // Writes every value to disk. False (with a logged error) when the file could not be written;
    // the values stay in memory.
    bool flush();

    const std::string& filePath() const { return path_; }

    // The values of a settings file's contents; false, with `why` set, for a damaged file. Values
    // that cannot be kept (a real that is not a number, an unsupported type) are left out.
    static bool parse(std::string_view data, std::map<std::string, Value>& out, std::string* why = nullptr);
    // The contents flush() writes for these values.
    static std::string toXml(const std::map<std::string, Value>& values);
    const std::map<std::string, Value>& values() const { return values_; }

private:
    void load();

    std::string path_;
    EventLog* events_ = nullptr;
    std::map<std::string, Value> values_;
};

}  // namespace eng
