// Reads the committed sources of the resource pack (content/manifest.txt, the language table and
// the word lists) the same way the generator expands them, so the tests can tell which files the
// pack must hold without trusting the generator's own bookkeeping.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pack {

struct Entry {
    std::string name;                          // file name inside the pack
    std::string kind;                          // png, mp3, plist, skel, table, font
    std::map<std::string, std::string> attrs;  // key=value attributes of the manifest line
    int index = 0;                             // the number a "%d" was expanded with
};

struct Language {
    int number = 0;
    std::string code, name, voice;
};

std::string sourceDir();  // the repository's content/ folder
std::string packDir();    // the generated pack

std::vector<Language> languages();
// The six English word lists, in index order.
std::vector<std::vector<std::string>> englishWords();
// Whether a language has a word file of its own.
bool hasWordFile(const std::string& code);
// The six word lists of a language, "" where it gives no word; nullopt without a word file.
std::optional<std::vector<std::vector<std::string>>> translatedWords(const std::string& code);

// key<TAB>text lines of a table (empty when the file is missing); keys kept exactly.
std::map<std::string, std::string> readTsv(const std::string& path);
// The spoken prompts of a language: English recording's file name -> text.
std::map<std::string, std::string> promptTexts(const std::string& code);

// Every manifest entry with "%d" ranges and the special "@" entries expanded. Skeleton entries
// stay one entry (their three files are skeletonFiles()).
std::vector<Entry> entries();
std::vector<std::string> skeletonFiles(const Entry& e);
// Every file name the pack must hold.
std::set<std::string> expectedFiles();

// Whether a file name fits a printf-style name ("Level_%d.png", "%c1.mp3", "word%d_%d_%d.mp3").
bool matchesFormat(const std::string& format, const std::string& name);

std::optional<std::string> readFile(const std::string& path);

}  // namespace pack
