/*
 * Keeps typed settings in a map in memory and moves them to and from an XML property list. The
 * constructor loads the file, and from then on the getters and setters touch only the map, so a
 * change reaches the disk when flush() is called and not before. Texts pass through the same
 * length cut and XML cleaning whether they come from a setter or from the file. When an event log
 * is given, each set adds a "store" event and each successful flush a "flush" event.
 */
#include "engine/storage.hpp"

#include <fcntl.h>
#include <plist/plist.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/events.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/plist_read.hpp"

namespace eng {
namespace {

// write() may take fewer bytes than offered, so the loop moves on by what was taken: with 100
// bytes and a first write of 60, it goes on at offset 60 with 40 left. An interrupted call is
// tried again; another error ends it with errno still set for the caller's message.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A bare file name has an empty parent, which could be neither created nor opened as a folder, so
// it becomes ".".
std::string folderOf(const std::string& path) {
    auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// The text as XML 1.0 can hold it: control characters other than tab, line feed and carriage
// return are dropped, as are U+FFFE and U+FFFF; bytes that are not UTF-8 become U+FFFD.
std::string xmlText(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += char(c);
            ++i;
            continue;
        }
        // The length of the sequence a lead byte starts and the smallest code point it may encode.
        size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        // The lead byte gives its low bits and each continuation byte adds six more: E2 82 AC
        // starts at 0x2, becomes 0x82, then 0x20AC.
        uint32_t cp = n == 4 ? c & 0x07u : n == 3 ? c & 0x0Fu : c & 0x1Fu;
        // Bytes from F5 up were given length 3 above, so they are refused here; the size check
        // keeps the loop from reading past the end.
        bool good = n > 0 && i + n <= in.size() && c < 0xF5;
        for (size_t k = 1; good && k < n; ++k) {
            const auto cc = static_cast<unsigned char>(in[i + k]);
            good = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        // Rejects overlong forms (E0 80 AF would give 0x2F, below 0x800), surrogates and values
        // past the last code point.
        const uint32_t least = n == 4 ? 0x10000 : n == 3 ? 0x800 : 0x80;
        good = good && cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!good) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so the bytes after a bad lead are judged on their own: E2
            // 82 41 gives two U+FFFD and then "A".
            ++i;
            continue;
        }
        if (cp != 0xFFFE && cp != 0xFFFF) out.append(in.substr(i, n));
        i += n;
    }
    return out;
}

// The first `limit` bytes of a text, cut before a character that would not fit whole.
std::string_view cutText(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text;
    // text[n] is the first byte left out. While it is a continuation byte the cut would split a
    // character, so it moves back: "abc" plus a three-byte character with limit 4 steps to 3 and
    // keeps "abc".
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

// The replace handler makes dump() substitute invalid UTF-8, where the default handler would
// throw.
std::string jsonOf(const UserDefaults::Value& v) {
    if (auto b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    return nlohmann::json(std::get<std::string>(v)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

UserDefaults::UserDefaults(std::string filePath, EventLog* events) : path_(std::move(filePath)), events_(events) {
    load();
}

void UserDefaults::load() {
    const std::optional<std::string> file = readWholeFile(path_);
    if (!file) return;  // no store yet: it starts empty
    const std::string& data = *file;

    std::string why;
    // parse() fills values_ only after its checks on the whole tree have passed, so a failure
    // leaves the store empty, not half filled.
    if (parse(data, values_, &why)) return;
    std::string aside = path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::error_code ec;
    std::filesystem::rename(path_, aside, ec);
    if (ec) {
        ENG_LOGW("store", "settings file %s cannot be read (%s) and cannot be moved aside (%s); starting empty",
                 path_.c_str(), why.c_str(), ec.message().c_str());
    } else {
        ENG_LOGW("store", "settings file %s cannot be read (%s); kept as %s, starting empty", path_.c_str(),
                 why.c_str(), aside.c_str());
    }
}

bool UserDefaults::parse(std::string_view data, std::map<std::string, Value>& out, std::string* why) {
    out.clear();
    PlistPtr tree = parsePlist(data, why);
    if (!tree) return false;
    plist_t root = tree.get();
    if (plist_get_node_type(root) != PLIST_DICT) {
        if (why) *why = "its root is not a dictionary";
        return false;
    }
    // Two raw keys that clean to the same name share one entry, and the one visited last wins.
    forEachDictItem(root, [&](const char* rawKey, plist_t val) {
        std::string key = xmlText(rawKey);
        switch (plist_get_node_type(val)) {
            case PLIST_BOOLEAN: {
                uint8_t b = 0;
                plist_get_bool_val(val, &b);
                out[key] = b != 0;
                break;
            }
            case PLIST_UINT: {
                uint64_t u = 0;
                plist_get_uint_val(val, &u);
                out[key] = static_cast<int64_t>(u);  // negative integers are stored two's complement
                break;
            }
            case PLIST_REAL: {
                // Only whole numbers are ever stored; a real is read as the integer it stands for,
                // within the range of the integers the game reads.
                double d = 0;
                plist_get_real_val(val, &d);
                // Tested before the clamp, which cannot bring a NaN into range; casting one to an
                // integer is undefined.
                if (std::isnan(d)) {
                    ENG_LOGW("store", "settings key \"%s\" is not a number; ignored", key.c_str());
                    break;
                }
                // Clamping comes first because casting a double beyond the integer's range is
                // undefined. The cast drops the fraction: 2.9 gives 2, and 1e12 gives INT_MAX.
                out[key] = static_cast<int64_t>(std::clamp(d, double(INT_MIN), double(INT_MAX)));
                break;
            }
            case PLIST_STRING: {
                std::string_view text = stringOf(val);
                if (text.size() > kMaxTextBytes) {
                    ENG_LOGW("store", "settings key \"%s\" holds %zu bytes of text; only the first %zu are kept",
                             key.c_str(), text.size(), kMaxTextBytes);
                    text = cutText(text, kMaxTextBytes);
                }
                out[key] = xmlText(text);
                break;
            }
            default:
                ENG_LOGW("store", "settings key \"%s\" has an unsupported type; ignored", key.c_str());
                break;
        }
    });
    return true;
}

bool UserDefaults::hasKey(const std::string& key) const { return values_.count(key) != 0; }

bool UserDefaults::getBoolForKey(const std::string& key, bool def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto b = std::get_if<bool>(&it->second)) return *b;
    if (auto i = std::get_if<int64_t>(&it->second)) return *i != 0;
    const auto& s = std::get<std::string>(it->second);
    // Any other text reads as false, not as the default, which is for absent keys.
    return s == "true" || s == "1";
}

int UserDefaults::getIntegerForKey(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto b = std::get_if<bool>(&it->second)) return *b ? 1 : 0;
    // An integer too large for int is held at the nearest limit, unlike a text, which falls back
    // to the default below.
    if (auto i = std::get_if<int64_t>(&it->second)) return static_cast<int>(std::clamp<int64_t>(*i, INT_MIN, INT_MAX));
    try {
        // stoi reads leading digits, so "12ab" gives 12; "abc" or a number beyond int throws and
        // gives the default.
        return std::stoi(std::get<std::string>(it->second));
    } catch (...) {
        return def;
    }
}

std::string UserDefaults::getStringForKey(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto s = std::get_if<std::string>(&it->second)) return *s;
    if (auto b = std::get_if<bool>(&it->second)) return *b ? "true" : "false";
    return std::to_string(std::get<int64_t>(it->second));
}

namespace {
void record(EventLog* events, const std::string& key, const UserDefaults::Value& v) {
    if (!events) return;
    GameEvent e;
    e.kind = "store";
    e.key = key;
    e.storeJson = jsonOf(v);
    events->add(std::move(e));
}
}  // namespace

void UserDefaults::setBoolForKey(const std::string& key, bool value) {
    values_[key] = value;
    record(events_, key, values_[key]);
}

void UserDefaults::setIntegerForKey(const std::string& key, int value) {
    values_[key] = static_cast<int64_t>(value);
    record(events_, key, values_[key]);
}

void UserDefaults::setStringForKey(const std::string& key, const std::string& value) {
    std::string_view text = value;
    if (text.size() > kMaxTextBytes) {
        ENG_LOGW("store", "text for settings key \"%s\" of %zu bytes cut to %zu", key.c_str(), text.size(),
                 kMaxTextBytes);
        // Cut before cleaning, and at a character boundary: half a character would be turned into
        // U+FFFD by xmlText().
        text = cutText(text, kMaxTextBytes);
    }
    values_[key] = xmlText(text);
    record(events_, key, values_[key]);
}

std::string UserDefaults::toXml(const std::map<std::string, Value>& values) {
    plist_t root = plist_new_dict();
    for (auto& [key, v] : values) {
        plist_t item = nullptr;
        // xmlText() drops NUL characters, so c_str() carries the whole text. A negative integer
        // travels as its unsigned bit pattern, which parse() casts back.
        if (auto b = std::get_if<bool>(&v)) item = plist_new_bool(*b ? 1 : 0);
        else if (auto i = std::get_if<int64_t>(&v)) item = plist_new_uint(static_cast<uint64_t>(*i));
        else item = plist_new_string(xmlText(std::get<std::string>(v)).c_str());
        // The dictionary takes ownership of the item, so freeing the root below frees them all.
        plist_dict_set_item(root, xmlText(key).c_str(), item);
    }
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    plist_free(root);
    std::string out = xml ? std::string(xml, length) : std::string();
    if (xml) plist_to_xml_free(xml);
    return out;
}

bool UserDefaults::flush() {
    const std::string xml = toXml(values_);
    if (xml.empty()) {
        ENG_LOGE("store", "cannot encode the settings");
        return false;
    }

    // Write a temporary file, make it durable, then put it in place in one step.
    std::error_code ec;
    std::filesystem::create_directories(folderOf(path_), ec);
    // Placed beside the target so that rename() stays within one file system and can replace the
    // old file atomically.
    std::string tmp = path_ + ".tmp";
    bool ok = false;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        // The data must be on disk before the rename, or a power cut could leave the new name on
        // an incomplete file.
        ok = writeAll(fd, xml.data(), xml.size()) && ::fsync(fd) == 0;
        // close() stands first so that the descriptor is released even when writing failed.
        ok = (::close(fd) == 0) && ok;
        if (ok) ok = ::rename(tmp.c_str(), path_.c_str()) == 0;
        if (ok) {
            // Syncing the folder makes the rename itself durable. This is best effort: the new
            // file is already in place, so a failure here does not change the result.
            int dfd = ::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dfd >= 0) {
                ::fsync(dfd);
                ::close(dfd);
            }
        }
    }
    if (!ok) {
        ENG_LOGE("store", "cannot write the settings to %s: %s", path_.c_str(), std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    noteFilesWritten();
    if (events_) {
        // Logged once the new file is in place: a "flush" in the event log means "on disk".
        GameEvent e;
        e.kind = "flush";
        events_->add(std::move(e));
    }
    return true;
}

}  // namespace eng
