// Writes small string tables ("MultiLanguage.plist") for the text-lookup tests and benchmarks.
#pragma once

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace shelltest {

inline std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

// A property list whose root dictionary maps each key to its array of strings.
inline std::string stringTableXml(const std::map<std::string, std::vector<std::string>>& table) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    for (const auto& [key, texts] : table) {
        xml += "<key>" + xmlEscape(key) + "</key><array>";
        for (const auto& t : texts) xml += "<string>" + xmlEscape(t) + "</string>";
        xml += "</array>\n";
    }
    return xml + "</dict></plist>\n";
}

// 55 entries "<key>#<n>" for each key.
inline std::map<std::string, std::vector<std::string>> fullTable(const std::vector<std::string>& keys,
                                                                 const std::string& tag = "") {
    std::map<std::string, std::vector<std::string>> t;
    for (const auto& k : keys)
        for (int n = 0; n < 55; ++n) t[k].push_back(k + "#" + std::to_string(n) + tag);
    return t;
}

inline void writeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

}  // namespace shelltest
