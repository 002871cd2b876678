/*
 * Expands the text sources under the content directory into the list of files the pack must hold,
 * which the tests then compare with the pack itself. entries() does the main work: it loads the
 * languages and English words, then turns each manifest line into one or many entries.
 * expectedFiles() maps those entries to names on disk, adding the extra files of skeletons and
 * fonts. Nothing is cached, so each call reads the sources again. Malformed language or manifest
 * lines throw, while absent optional files give an empty result.
 */
#include "tests/content/pack_sources.hpp"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace pack {

namespace {

// Compared with Language::number, so it has to agree with the number in languages.tsv. This
// language gets its word files without needing a voice or a word-file check.
constexpr int kEnglish = 13;

// Empty fields are kept, so callers can rely on the count: two separators in a row give an empty
// string between them, and an empty input gives one empty field.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// The non-empty, non-comment lines of a text file.
std::vector<std::string> contentLines(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        // The line is stored untrimmed, so callers that care about blanks or a trailing carriage
        // return trim the fields themselves.
        lines.push_back(line);
    }
    return lines;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// A line starting with '[' opens a new list and its text is ignored. A word's position matters,
// since it becomes the number in the file name, so a blank line is kept as an empty word: in
// "cat", "", "dog" the last is still word 3.
std::vector<std::vector<std::string>> readWordFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<std::vector<std::string>> lists;
    std::string line;
    while (std::getline(in, line)) {
        std::string t = trim(line);
        if (!t.empty() && t[0] == '#') continue;
        if (!t.empty() && t[0] == '[') {
            lists.emplace_back();
            continue;
        }
        // Words before the first '[' line belong to no list and are dropped.
        if (!lists.empty()) lists.back().push_back(t);
    }
    // Blank lines at the end of a list only separate it from the next one, so they are removed and
    // do not lengthen it.
    for (auto& words : lists)
        while (!words.empty() && words.back().empty()) words.pop_back();
    return lists;
}

}  // namespace

// A missing file gives an empty map. If a key occurs twice, the later line with text wins.
std::map<std::string, std::string> readTsv(const std::string& path) {
    std::map<std::string, std::string> out;
    if (!fs::exists(path)) return out;
    for (const auto& line : contentLines(path)) {
        auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::string text = trim(line.substr(tab + 1));
        // A key without text is left out, so count() on the result answers whether a text was
        // really given; entries() depends on that for prompts.
        if (!text.empty()) out[line.substr(0, tab)] = text;
    }
    return out;
}

std::map<std::string, std::string> promptTexts(const std::string& code) {
    return readTsv(sourceDir() + "/text/prompts/" + code + ".tsv");
}

std::string sourceDir() { return std::string(LUMIRROW_SOURCE_DIR) + "/content"; }

std::string packDir() { return LUMIRROW_TEST_PACK_DIR; }

// Nothing is returned only when the file cannot be opened; an empty file gives an empty string.
// Binary mode keeps the bytes exact for comparisons.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<Language> languages() {
    std::vector<Language> out;
    for (const auto& line : contentLines(sourceDir() + "/text/languages.tsv")) {
        auto f = split(line, '\t');
        if (f.size() != 4) throw std::runtime_error("bad language line: " + line);
        // A "-" in the last field means no voice and is stored as an empty string, which entries()
        // tests for. A first field that is not a number makes stoi throw.
        out.push_back({std::stoi(f[0]), f[1], f[2], f[3] == "-" ? "" : f[3]});
    }
    return out;
}

std::vector<std::vector<std::string>> englishWords() {
    return readWordFile(sourceDir() + "/text/words/en.txt");
}

bool hasWordFile(const std::string& code) {
    return fs::exists(sourceDir() + "/text/words/" + code + ".txt");
}

// The result has the shape of the English lists: missing translations become empty strings and
// surplus ones are dropped. With three English words and two translated, the third is empty and
// entries() makes no file for it.
std::optional<std::vector<std::vector<std::string>>> translatedWords(const std::string& code) {
    if (!hasWordFile(code)) return std::nullopt;
    auto lists = readWordFile(sourceDir() + "/text/words/" + code + ".txt");
    auto english = englishWords();
    std::vector<std::vector<std::string>> out(english.size());
    for (size_t t = 0; t < english.size(); ++t) {
        out[t].resize(english[t].size());
        for (size_t i = 0; i < english[t].size(); ++i)
            if (t < lists.size() && i < lists[t].size()) out[t][i] = lists[t][i];
    }
    return out;
}

// A manifest line has at least three tab-separated fields: a name, a range or "-", and attributes
// split by blanks. Names starting with "@" stand for whole families of files built from the word
// lists.
std::vector<Entry> entries() {
    std::vector<Entry> out, prompts;
    const auto langs = languages();
    const auto english = englishWords();
    for (const auto& line : contentLines(sourceDir() + "/manifest.txt")) {
        auto f = split(line, '\t');
        if (f.size() < 3) throw std::runtime_error("bad manifest line: " + line);
        Entry e;
        e.name = f[0];
        std::istringstream attrs(f[2]);
        std::string kv;
        while (attrs >> kv) {
            // A bare word is stored with an empty value, so count() finds it; "size=64x32" is
            // stored as "size" with "64x32". Values cannot contain blanks.
            auto eq = kv.find('=');
            e.attrs[kv.substr(0, eq)] = eq == std::string::npos ? "" : kv.substr(eq + 1);
        }
        e.kind = e.attrs["kind"];
        if (e.name == "@words") {
            for (const auto& lang : langs) {
                // Other languages need both a voice and a word file. The second condition also
                // guarantees that the optional dereferenced below holds a value.
                bool recorded = lang.number == kEnglish || (!lang.voice.empty() && hasWordFile(lang.code));
                if (!recorded) continue;
                auto words = lang.number == kEnglish ? english : *translatedWords(lang.code);
                // Lists and words are numbered from 1 in file names: the second word of the first
                // list in language 13 is word1_2_13.mp3. Empty words leave a gap in the numbers.
                for (size_t t = 0; t < words.size(); ++t)
                    for (size_t i = 0; i < words[t].size(); ++i)
                        if (!words[t][i].empty())
                            out.push_back({"word" + std::to_string(t + 1) + "_" + std::to_string(i + 1) + "_" +
                                               std::to_string(lang.number) + ".mp3",
                                           "mp3", {}, 0});
            }
            continue;
        }
        if (e.name == "@letters" || e.name == "@capitals") {
            // Starts with a to z and adds each character that occurs in an English word, so a
            // blank or hyphen in a word counts too. The set removes repeats.
            std::set<char> letters;
            for (char c = 'a'; c <= 'z'; ++c) letters.insert(c);
            for (const auto& words : english)
                for (const auto& w : words) letters.insert(w.begin(), w.end());
            // "@letters" takes each character as it stands, while "@capitals" takes letters only,
            // so 'a' gives A1.mp3. If both 'a' and 'A' are in the set that name comes out twice,
            // and the set in expectedFiles() merges the two.
            for (char c : letters) {
                if (e.name == "@letters")
                    out.push_back({std::string(1, c) + ".mp3", "mp3", {}, 0});
                else if (std::isalpha(static_cast<unsigned char>(c)))
                    out.push_back({std::string(1, static_cast<char>(std::toupper(c))) + "1.mp3", "mp3", {}, 0});
            }
            continue;
        }
        if (f[1] == "-") {
            out.push_back(e);
            // A prompt is also spoken by every language that gives its own text and has a voice.
            if (e.attrs.count("prompt") && e.attrs["prompt"] == "1")
                for (const auto& lang : langs) {
                    // The English file is the entry just pushed, directly under its manifest name,
                    // so it gets no copy under lang/.
                    if (lang.number == kEnglish || lang.voice.empty()) continue;
                    // The prompt table is keyed by the full manifest name, extension included.
                    // These entries wait in their own list and follow all others in the result.
                    if (promptTexts(lang.code).count(e.name))
                        prompts.push_back({"lang/" + lang.code + "/" + e.name, "mp3", e.attrs, 0});
                }
            continue;
        }
        auto dash = f[1].find('-');
        // Both ends are included: "1-16" gives sixteen entries. Without a dash, npos + 1 wraps to
        // 0, so both halves are the whole field and "7" gives just number 7.
        int lo = std::stoi(f[1].substr(0, dash)), hi = std::stoi(f[1].substr(dash + 1));
        auto pos = e.name.find("%d");
        if (pos == std::string::npos) throw std::runtime_error("range without %d: " + line);
        for (int i = lo; i <= hi; ++i) {
            Entry x = e;
            // Only the first "%d" is replaced, its two characters skipped by pos + 2:
            // "Level_%d.png" becomes Level_7.png for 7.
            x.name = e.name.substr(0, pos) + std::to_string(i) + e.name.substr(pos + 2);
            x.index = i;
            out.push_back(x);
        }
    }
    out.insert(out.end(), prompts.begin(), prompts.end());
    return out;
}

std::vector<std::string> skeletonFiles(const Entry& e) {
    return {e.name + ".json", e.name + ".atlas", e.name + ".png"};
}

std::set<std::string> expectedFiles() {
    std::set<std::string> out;
    for (const auto& e : entries()) {
        if (e.kind == "skel") {
            for (const auto& f : skeletonFiles(e)) out.insert(f);
        } else if (e.kind == "font") {
            out.insert(e.name);
            // The font entry also brings in each file named in the second column of the font map.
            // Several keys may share one file, which the set keeps once.
            for (const auto& line : contentLines(sourceDir() + "/fonts/fontmap.txt")) {
                auto tab = line.find('\t');
                if (tab != std::string::npos) out.insert("fonts/" + trim(line.substr(tab + 1)));
            }
        } else {
            out.insert(e.name);
        }
    }
    return out;
}

// Translates the printf format into a regular expression piece by piece. A '%' as the very last
// character starts no conversion and is matched literally.
bool matchesFormat(const std::string& format, const std::string& name) {
    std::string re;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                re += '%';
                ++i;
                continue;
            }
            // A printf conversion: flags, width and precision, then its letter.
            size_t j = i + 1;
            while (j < format.size() && std::string("-+ #0123456789.lh").find(format[j]) != std::string::npos) ++j;
            // If the format ends before a conversion letter, it is treated like 's' and matches
            // any text.
            char k = j < format.size() ? format[j] : 's';
            // Width and flags are ignored: "%02d" accepts one digit or five, but at least one, so
            // "Level_.png" does not match "Level_%d.png". A minus sign is not accepted.
            if (k == 'd' || k == 'i' || k == 'u') re += "[0-9]+";
            else if (k == 'c') re += ".";
            else re += ".*";
            // Leaves i on the conversion letter; the loop's own increment then moves past it.
            i = j;
            continue;
        }
        // Characters special to a regular expression are escaped, so the dot before an extension
        // or the brackets in "(Simplified)" match only themselves.
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) re += '\\';
        re += c;
    }
    // regex_match needs the whole name to fit, so "%c1.mp3" accepts "A1.mp3" but not "AB1.mp3".
    return std::regex_match(name, std::regex(re));
}

}  // namespace pack
