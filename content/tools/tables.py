"""The two property-list tables: "MultiLanguage.plist" (every text key and word key, 55 entries
each, English where a language has no text of its own) and "LanguageName.plist"."""

import plistlib

LANGUAGES = 55
ENGLISH = 13


def strings_table(recipe):
    codes = recipe["codes"]
    english_ui = recipe["ui"]["en"]
    table = {}
    for key, english in english_ui.items():
        table[key] = [recipe["ui"].get(code, {}).get(key) or english for code in codes]
    english_words = recipe["english_words"]
    for t, words in enumerate(english_words):
        for i, english in enumerate(words):
            row = []
            for code in codes:
                translated = recipe["words"].get(code)
                text = translated[t][i] if translated else ""
                row.append(text or english)
            table[f"word{t + 1}{i + 1}"] = row
    return table


def make(recipe, path):
    if recipe["table"] == "names":
        data = {"Name": recipe["names"], "LanguageCode": recipe["codes"]}
    else:
        data = strings_table(recipe)
    for key, row in data.items():
        if len(row) != LANGUAGES:
            raise ValueError(f"{key} has {len(row)} entries")
    with open(path, "wb") as f:
        plistlib.dump(data, f, fmt=plistlib.FMT_XML, sort_keys=True)
