// The two tables parse, hold 55 entries per key, carry every text key the screens look up and the
// word keys of all six types; the English words are our sight-word lists.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cctype>
#include <map>
#include <memory>
#include <set>

#include "tests/content/pack_sources.hpp"

namespace {

using Table = std::map<std::string, std::vector<std::string>>;

// A dictionary of string arrays read with libplist; `ok` is false when the file does not parse
// or holds anything else.
Table readTable(const std::string& name, bool* ok) {
    *ok = false;
    Table out;
    // A file that cannot be read leaves `ok` false and the table empty, so callers assert on `ok`
    // before they look at any row.
    auto data = pack::readFile(pack::packDir() + "/" + name);
    if (!data) return out;
    plist_t root = nullptr;
    // `root` starts as null and stays null when the bytes cannot be parsed, so the next check
    // covers a malformed plist without needing a status code.
    plist_from_memory(data->data(), static_cast<uint32_t>(data->size()), &root);
    if (!root) return out;
    // The guard frees the whole tree on each return below. Values and array items taken from the
    // tree belong to it and must not be freed one by one.
    std::unique_ptr<void, void (*)(plist_t)> guard(root, plist_free);
    if (plist_get_node_type(root) != PLIST_DICT) return out;
    plist_dict_iter it = nullptr;
    // The iterator is a separate allocation that the guard does not cover, so it needs its own
    // free after the loop. That is why the loop has no early return.
    plist_dict_new_iter(root, &it);
    bool good = true;
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        // libplist hands out the key as a new string that the caller frees, and leaves it null
        // once the entries are used up, which is what ends the loop.
        plist_dict_next_item(root, it, &key, &value);
        if (!key) break;
        std::vector<std::string> row;
        // A wrong type only clears `good`. The loop carries on so that the key and the iterator
        // are still released, and the key is stored with an empty row.
        if (plist_get_node_type(value) != PLIST_ARRAY) good = false;
        else
            for (uint32_t i = 0; i < plist_array_get_size(value); ++i) {
                plist_t item = plist_array_get_item(value, i);
                char* s = nullptr;
                if (plist_get_node_type(item) == PLIST_STRING) plist_get_string_val(item, &s);
                else good = false;
                // An item that is not a string still takes a place as "", so later items keep
                // their index, which is the language number.
                row.emplace_back(s ? s : "");
                free(s);
            }
        out[key] = row;
        free(key);
    }
    free(it);
    *ok = good;
    return out;
}

// Each row holds one text per language and is indexed by language number, so valid indexes run
// from 0 to 54.
constexpr size_t kLanguages = 55;
constexpr int kEnglish = 13;

TEST(PackTables, StringTableHasEveryKeyWith55Entries) {
    bool ok = false;
    Table t = readTable("MultiLanguage.plist", &ok);
    ASSERT_TRUE(ok) << "MultiLanguage.plist does not parse as a dictionary of string arrays";
    const std::vector<std::string> keys = {
        "Pre-K", "Kindergarden", "Grade K", "Grade", "Noun", "All Words", "SETTINGS", "EFFECTS", "MUSIC",
        "ABC", "Abc", "abc", "Game requires at least 16 selected words!", "Your name", "Select a Character",
        "LoadingText", "Score", "NEXT", "WELL", "DONE", "Timer", "GREAT WORK", "ALIENS ARE FINALLY HOME",
        "Lumirrow"};
    for (const auto& k : keys) {
        // This has to stop the test before `t[k]` is used, because operator[] would quietly add an
        // empty row for a missing key.
        ASSERT_TRUE(t.count(k)) << "missing key " << k;
        EXPECT_EQ(t[k].size(), kLanguages) << k;
    }
    // Words per type, for types 1 to 6, 312 in all. The array is indexed from 0 and the types
    // count from 1, hence `type - 1`.
    const int counts[] = {40, 49, 44, 46, 41, 92};
    for (int type = 1; type <= 6; ++type)
        for (int i = 1; i <= counts[type - 1]; ++i) {
            // Type and index are joined without a separator: type 1, word 12 gives "word112". The
            // type is always a single digit, so the first digit after "word" tells it and no two
            // pairs share a key.
            std::string key = "word" + std::to_string(type) + std::to_string(i);
            ASSERT_TRUE(t.count(key)) << "missing key " << key;
            EXPECT_EQ(t[key].size(), kLanguages) << key;
        }
    // This walks the whole table rather than the keys listed above, so an extra key with an empty
    // text fails too.
    for (const auto& [key, row] : t)
        for (size_t n = 0; n < row.size(); ++n) EXPECT_FALSE(row[n].empty()) << key << " is empty in language " << n;
}

TEST(PackTables, EnglishWordsAreSightWordListsAChildCanBuild) {
    bool ok = false;
    Table t = readTable("MultiLanguage.plist", &ok);
    ASSERT_TRUE(ok);
    const int counts[] = {40, 49, 44, 46, 41, 92};
    for (int type = 1; type <= 6; ++type) {
        std::set<std::string> seen;
        for (int i = 1; i <= counts[type - 1]; ++i) {
            // `at` throws when the row is too short, and also when the key is missing and
            // operator[] has just made an empty row, so the test fails instead of reading past the
            // end.
            const std::string& w = t["word" + std::to_string(type) + std::to_string(i)].at(kEnglish);
            // `insert` reports false in `second` for a word already in the set. The set starts
            // empty for each type, so two types may share a word.
            EXPECT_TRUE(seen.insert(w).second) << "type " << type << " repeats " << w;
            // The build-the-word game has layouts for one to nine letters and letter sounds for a-z.
            EXPECT_GE(w.size(), 1u);
            EXPECT_LE(w.size(), 9u) << w;
            for (char c : w) EXPECT_TRUE(c >= 'a' && c <= 'z') << "type " << type << " word " << w;
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(counts[type - 1]));
    }
}

// A language with its own words shows them; every other language falls back to English.
TEST(PackTables, TranslatedWordsAndFallbacks) {
    bool ok = false;
    Table t = readTable("MultiLanguage.plist", &ok);
    ASSERT_TRUE(ok);
    auto english = pack::englishWords();
    for (const auto& lang : pack::languages()) {
        // This is nullopt for a language without a word file, and then every word is expected in
        // English.
        auto words = pack::translatedWords(lang.code);
        for (size_t type = 0; type < english.size(); ++type)
            for (size_t i = 0; i < english[type].size(); ++i) {
                std::string want = english[type][i];
                // The fallback works word by word: a language with a word file still shows English
                // where its own entry is empty.
                if (words && !(*words)[type][i].empty()) want = (*words)[type][i];
                EXPECT_EQ(t["word" + std::to_string(type + 1) + std::to_string(i + 1)].at(lang.number), want)
                    << lang.code;
            }
    }
    // The ten languages with title pictures have their own screen texts.
    for (int n : {2, 10, 15, 19, 21, 26, 29, 34, 41, 54})
        EXPECT_NE(t["Select a Character"].at(n), t["Select a Character"].at(kEnglish)) << "language " << n;
}

TEST(PackTables, LanguageNameTableFollowsTheLanguageList) {
    bool ok = false;
    Table t = readTable("LanguageName.plist", &ok);
    ASSERT_TRUE(ok);
    // With exactly two keys, an additional row in the table fails here even if both expected rows
    // are right.
    ASSERT_EQ(t.size(), 2u);
    ASSERT_EQ(t["Name"].size(), kLanguages);
    ASSERT_EQ(t["LanguageCode"].size(), kLanguages);
    auto langs = pack::languages();
    // The loop below indexes `langs` up to 54, so a shorter list has to end the test first.
    ASSERT_EQ(langs.size(), kLanguages);
    // The position in this list is the language number: "de" is at 10 and "en" at 13. Inserting or
    // reordering a code shifts the numbers used in the word tables and in the recordings' file
    // names.
    const char* codes[] = {"ad", "af", "ar", "be", "bg", "bn", "bs", "ca", "cs", "da", "de", "el", "em", "en",
                           "eo", "es", "et", "fa", "fi", "fr", "he", "hi", "hr", "hu", "id", "it", "ja", "ka",
                           "kn", "ko", "lt", "lv", "mk", "mr", "nl", "no", "pa", "pl", "pt", "px", "ro", "ru",
                           "sk", "sl", "sq", "sr", "sv", "ta", "te", "th", "tr", "uk", "ur", "vi", "zh"};
    for (size_t n = 0; n < kLanguages; ++n) {
        EXPECT_EQ(t["LanguageCode"][n], codes[n]) << n;
        EXPECT_EQ(t["Name"][n], langs[n].name) << n;
    }
    EXPECT_EQ(t["Name"][kEnglish], "English");
    EXPECT_EQ(t["Name"][10], "Deutsch");
}

}  // namespace
