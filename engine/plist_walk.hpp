// Walking a libplist dictionary: the one loop the store and the string tables both need.
#pragma once

#include <plist/plist.h>

#include <cstdlib>

namespace eng {

// Calls f(key, value) for every entry of `dict` in its order.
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
