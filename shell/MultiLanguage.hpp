// Localised text lookup in the string table "MultiLanguage.plist": a dictionary whose values are
// arrays of 55 strings, entry n being the text in language n (13 English).
//
// The parsed table is kept in memory and read again only when the file changed (path, size,
// modification time or file identity differ), so every lookup gives what a fresh read of the file
// would give, at the cost of one stat.
#pragma once

#include <memory>
#include <string>

#include "engine/resources.hpp"

inline constexpr const char* kMultiLanguageFile = "MultiLanguage.plist";
inline constexpr const char* kLanguageNameFile = "LanguageName.plist";

// The text of `key` in the active language; settles LanguageID first.
std::string TeskMultiLanguageString(const std::string& key);
// The English text (entry 13) of `key`, whatever the active language.
std::string TeskMultiLanguageString1(const std::string& key);

// The entry `language` of the array stored under `key` in `table`. A key the table lacks, or an
// array too short for the language, gives the key itself and one log line per key and language.
// For screens that keep their own copy of the table.
std::string lookupMultiLanguage(const eng::StringArrayDict& table, const std::string& key, int language);

// The string table as the file holds it now (an empty table, logged, when it is missing or broken).
std::shared_ptr<const eng::StringArrayDict> multiLanguageTable();

// Forgets the table kept in memory.
void resetMultiLanguageCache();
// Whether a table is kept in memory (read since the start or the last reset).
bool multiLanguageTableKept();
