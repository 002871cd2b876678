// Reading property lists from outside files through libplist without tripping its assertions.
//
// libplist's getters for keys and strings assert that the text holds no NUL byte (`length ==
// strlen`), and an assertion ends the process. A damaged file can hold such a text: a raw NUL byte
// inside an XML <string> or <key>, or a binary plist whose UTF-16 key or string holds U+0000.
// parsePlist() refuses those trees, so every key and string of a tree it returns can be read with
// the library's getters; string values are still read length-aware (stringOf).
#pragma once

#include <plist/plist.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

struct PlistDeleter {
    void operator()(void* p) const { plist_free(static_cast<plist_t>(p)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Parses XML or binary property-list data. Null, with `why` saying what is wrong, when the data is
// not a property list or one of its keys or strings holds a NUL byte. A binary list is read through
// its XML form, so both kinds give trees of the same shape.
PlistPtr parsePlist(std::string_view data, std::string* why = nullptr);

// The text of a string node (empty for any other node), with its length as stored.
std::string_view stringOf(plist_t node);

// Calls f(key, value) for every entry of `dict` in its order. Only for trees from parsePlist().
template <class F>
void forEachDictItem(plist_t dict, F&& f) {
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dict, &it);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dict, it, &key, &value);
        if (!key) break;
        f(static_cast<const char*>(key), value);
        std::free(key);
    }
    std::free(it);
}

}  // namespace eng
