#include "engine/storage.hpp"

#include <fcntl.h>
#include <plist/plist.h>

#include "engine/plist_walk.hpp"
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/events.hpp"
#include "engine/log.hpp"

namespace eng {
namespace {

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

std::string folderOf(const std::string& path) {
    auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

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
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;  // no store yet: it starts empty
    std::stringstream ss;
    ss << in.rdbuf();
    std::string data = ss.str();
    in.close();

    plist_t root = nullptr;
    if (!data.empty()) plist_from_memory(data.data(), static_cast<uint32_t>(data.size()), &root);
    if (!root || plist_get_node_type(root) != PLIST_DICT) {
        if (root) plist_free(root);
        std::string aside = path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
        std::error_code ec;
        std::filesystem::rename(path_, aside, ec);
        if (ec) {
            ENG_LOGW("store", "settings file %s cannot be read and cannot be moved aside (%s); starting empty",
                     path_.c_str(), ec.message().c_str());
        } else {
            ENG_LOGW("store", "settings file %s cannot be read; kept as %s, starting empty", path_.c_str(),
                     aside.c_str());
        }
        return;
    }
    forEachDictItem(root, [&](const char* key, plist_t val) {
        switch (plist_get_node_type(val)) {
            case PLIST_BOOLEAN: {
                uint8_t b = 0;
                plist_get_bool_val(val, &b);
                values_[key] = b != 0;
                break;
            }
            case PLIST_UINT: {
                uint64_t u = 0;
                plist_get_uint_val(val, &u);
                values_[key] = static_cast<int64_t>(u);
                break;
            }
            case PLIST_REAL: {
                double d = 0;
                plist_get_real_val(val, &d);
                values_[key] = static_cast<int64_t>(d);
                break;
            }
            case PLIST_STRING: {
                char* s = nullptr;
                plist_get_string_val(val, &s);
                values_[key] = std::string(s ? s : "");
                std::free(s);
                break;
            }
            default:
                ENG_LOGW("store", "settings key \"%s\" has an unsupported type; ignored", key);
                break;
        }
    });
    plist_free(root);
}

bool UserDefaults::hasKey(const std::string& key) const { return values_.count(key) != 0; }

bool UserDefaults::getBoolForKey(const std::string& key, bool def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto b = std::get_if<bool>(&it->second)) return *b;
    if (auto i = std::get_if<int64_t>(&it->second)) return *i != 0;
    const auto& s = std::get<std::string>(it->second);
    return s == "true" || s == "1";
}

int UserDefaults::getIntegerForKey(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto b = std::get_if<bool>(&it->second)) return *b ? 1 : 0;
    if (auto i = std::get_if<int64_t>(&it->second)) return static_cast<int>(*i);
    try {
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
    values_[key] = value;
    record(events_, key, values_[key]);
}

bool UserDefaults::flush() {
    if (events_) {
        GameEvent e;
        e.kind = "flush";
        events_->add(std::move(e));
    }
    plist_t root = plist_new_dict();
    for (auto& [key, v] : values_) {
        plist_t item = nullptr;
        if (auto b = std::get_if<bool>(&v)) item = plist_new_bool(*b ? 1 : 0);
        else if (auto i = std::get_if<int64_t>(&v)) item = plist_new_uint(static_cast<uint64_t>(*i));
        else item = plist_new_string(std::get<std::string>(v).c_str());
        plist_dict_set_item(root, key.c_str(), item);
    }
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    plist_free(root);
    if (!xml) {
        ENG_LOGE("store", "cannot encode the settings");
        return false;
    }

    // Write a temporary file, make it durable, then put it in place in one step.
    std::error_code ec;
    std::filesystem::create_directories(folderOf(path_), ec);
    std::string tmp = path_ + ".tmp";
    bool ok = false;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ok = writeAll(fd, xml, length) && ::fsync(fd) == 0;
        ok = (::close(fd) == 0) && ok;
        if (ok) ok = ::rename(tmp.c_str(), path_.c_str()) == 0;
        if (ok) {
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
    }
    plist_to_xml_free(xml);
    return ok;
}

}  // namespace eng
