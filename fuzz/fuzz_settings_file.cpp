// Fuzz target: the settings file loader. Whatever it reads must write out as a file that reads back
// to the same values, and writing that again gives the same file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/log.hpp"
#include "engine/storage.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogLevel(eng::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    std::map<std::string, eng::UserDefaults::Value> values, again;
    if (!eng::UserDefaults::parse(file, values)) return 0;
    const std::string written = eng::UserDefaults::toXml(values);
    if (!eng::UserDefaults::parse(written, again)) std::abort();  // the store wrote what it cannot read
    if (again != values) std::abort();                            // … or what reads back otherwise
    if (eng::UserDefaults::toXml(again) != written) std::abort();
    return 0;
}
