// Fuzz target: the string-table loader (MultiLanguage.plist, LanguageName.plist).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/log.hpp"
#include "engine/resources.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogLevel(eng::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    bool ok = false;
    const eng::StringArrayDict table = eng::parseStringArrayDict(file, &ok);
    // A failed parse must leave no entries behind, while a successful one may still be empty.
    if (!ok && !table.empty()) std::abort();
    size_t total = 0;
    for (const auto& [key, texts] : table)
        for (const auto& t : texts) total += t.size() + key.size();
    // The result depends on total, so the loop that visits each string cannot be dropped. In
    // practice the comparison is false and 0 is returned.
    return total == size_t(-1);
}
