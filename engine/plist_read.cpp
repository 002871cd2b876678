#include "engine/plist_read.hpp"

#include <cstring>

namespace eng {
namespace {

bool holdsNul(const char* data, size_t size) { return std::memchr(data, '\0', size) != nullptr; }

void say(std::string* why, const char* text) {
    if (why) *why = text;
}

}  // namespace

PlistPtr parsePlist(std::string_view data, std::string* why) {
    if (data.empty()) return say(why, "the file is empty"), nullptr;
    if (data.size() > 0x7fffffffu) return say(why, "the file is too large"), nullptr;
    const auto size = static_cast<uint32_t>(data.size());
    if (!plist_is_binary(data.data(), size)) {
        // A NUL byte has no place in XML; inside a key or string libplist would keep it.
        if (holdsNul(data.data(), data.size())) return say(why, "the file holds a NUL byte"), nullptr;
        plist_t root = nullptr;
        plist_from_xml(data.data(), size, &root);
        if (!root) return say(why, "not a property list"), nullptr;
        return PlistPtr(root);
    }
    plist_t bin = nullptr;
    plist_from_bin(data.data(), size, &bin);
    if (!bin) return say(why, "not a property list"), nullptr;
    PlistPtr binary(bin);
    // The XML writer copies every key and string with its stored length, so a NUL inside one shows
    // as a NUL byte in the text; reading that text back gives a tree with consistent lengths.
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(bin, &xml, &length);
    if (!xml) return say(why, "not a property list"), nullptr;
    std::unique_ptr<char, void (*)(char*)> text(xml, plist_to_xml_free);
    if (holdsNul(xml, length)) return say(why, "a key or string holds a NUL character"), nullptr;
    plist_t root = nullptr;
    plist_from_xml(xml, length, &root);
    if (!root) return say(why, "not a property list"), nullptr;
    return PlistPtr(root);
}

std::string_view stringOf(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING) return {};
    uint64_t length = 0;
    const char* p = plist_get_string_ptr(node, &length);
    return p ? std::string_view(p, size_t(length)) : std::string_view();
}

}  // namespace eng
