// Localised text lookup: the active language's entry, the English entry, the stored choice, and
// a table kept in memory that always answers like a fresh read of the file.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "shell/Globals.hpp"
#include "shell/MultiLanguage.hpp"
#include "shell/StoredKeys.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/shell/string_table.hpp"
#include "tests/support/harness.hpp"

namespace {

using harness::Harness;
using shelltest::fullTable;
using shelltest::stringTableXml;
using shelltest::writeFile;

class TextLookup : public ::testing::Test {
protected:
    void SetUp() override {
        eng::resetLogOnce();
        resetMultiLanguageCache();
        dir_ = harness::makeTempDir("lumirrow-text");
        writeTable(fullTable({"Score", "NEXT", "word312", "Lumirrow"}));
    }
    void TearDown() override {
        resetMultiLanguageCache();
        std::filesystem::remove_all(dir_);
    }

    std::string tablePath() const { return dir_ + "/" + kMultiLanguageFile; }
    void writeTable(const std::map<std::string, std::vector<std::string>>& t) { writeFile(tablePath(), stringTableXml(t)); }
    harness::Options options(const std::string& device) const {
        return {.language = device, .resources = dir_};
    }

    std::string dir_;
};

TEST_F(TextLookup, TheActiveLanguageFollowsTheDeviceUnlessAChoiceIsStored) {
    Harness h(options("fr"));
    EXPECT_EQ(TeskMultiLanguageString("Score"), "Score#19");

    // The user picks number 25 in the popup: every lookup gives entry 25, also after a restart.
    h.store().setBoolForKey(kKeyIsLocalAppLanguage, true);
    h.store().setIntegerForKey(kKeyMyMultiLanguageID, 25);
    h.store().flush();
    EXPECT_EQ(TeskMultiLanguageString("Score"), "Score#25");
    EXPECT_EQ(LanguageID, 25);
    h.restart();
    EXPECT_EQ(LanguageID, 25);
    LanguageID = 3;  // whatever a screen left there: the lookup settles again
    EXPECT_EQ(TeskMultiLanguageString("NEXT"), "NEXT#25");
    EXPECT_EQ(LanguageID, 25);
}

TEST_F(TextLookup, TheEnglishLookupIgnoresTheActiveLanguage) {
    Harness h(options("de"));
    ASSERT_EQ(LanguageID, 10);
    EXPECT_EQ(TeskMultiLanguageString1("word312"), "word312#13");
    EXPECT_EQ(LanguageID, 10);
    EXPECT_EQ(TeskMultiLanguageString("word312"), "word312#10");
}

TEST_F(TextLookup, AMissingKeyOrAShortArrayGivesTheKeyAndLogsOnce) {
    auto table = fullTable({"Score"});
    table["Timer"] = {"Timer#0", "Timer#1"};
    writeTable(table);
    Harness h(options("de"));
    LogCapture log;
    const struct {
        const char* key;
        int language;
        std::string expected;
    } cases[] = {
        {"Score", 10, "Score#10"}, {"Score", 54, "Score#54"}, {"Timer", 1, "Timer#1"},
        {"Timer", 10, "Timer"},    {"Nope", 10, "Nope"},      {"Score", 55, "Score"},
        {"Score", -1, "Score"},
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.key) + " in " + std::to_string(c.language));
            EXPECT_EQ(lookupMultiLanguage(*multiLanguageTable(), c.key, c.language), c.expected);
        }
    EXPECT_EQ(TeskMultiLanguageString("Timer"), "Timer");
    EXPECT_EQ(TeskMultiLanguageString1("Nope"), "Nope");
    // One line for each missing key or (key, language) too short, however often it is asked.
    EXPECT_EQ(log.texts("text").size(), 4u);
}

TEST_F(TextLookup, AMissingOrBrokenTableGivesKeysAndTheGameGoesOn) {
    Harness h(options("en"));
    for (const std::string& content : {std::string(""), std::string("<plist><dict><key>Score</key>"),
                                      std::string("\x01\x02 not a plist")}) {
        writeFile(tablePath(), content);
        EXPECT_EQ(TeskMultiLanguageString("Score"), "Score");
    }
    // Tables whose key or text holds a NUL character (libplist would assert reading them).
    for (const char* damaged : {"regress-nul-in-text.plist", "regress-nul-in-key.bplist", "regress-nul-in-text.bplist"}) {
        std::ifstream in(std::string(LUMIRROW_SOURCE_DIR "/fuzz/corpus/string_table/") + damaged, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(content.empty()) << damaged;
        writeFile(tablePath(), content);
        EXPECT_EQ(TeskMultiLanguageString("word11"), "word11") << damaged;
    }
    std::filesystem::remove(tablePath());
    EXPECT_EQ(TeskMultiLanguageString("Score"), "Score");
    writeTable(fullTable({"Score"}, "!"));
    EXPECT_EQ(TeskMultiLanguageString("Score"), "Score#13!");
}

// Sets a file's modification time to exactly `seconds` (and no nanoseconds).
void setModified(const std::string& path, time_t seconds) {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(TextLookup, TheTableIsReadAgainWhenTheFileChanged) {
    Harness h(options("en"));
    // Same size each time ("v1" / "v2" / "v3"): only the time stamp or the file identity tells.
    writeTable(fullTable({"Score"}, "v1"));
    setModified(tablePath(), 1000);
    EXPECT_EQ(TeskMultiLanguageString("Score"), "Score#13v1");

    // Rewritten in place, new modification time.
    writeTable(fullTable({"Score"}, "v2"));
    setModified(tablePath(), 2000);
    EXPECT_EQ(TeskMultiLanguageString("Score"), "Score#13v2");

    // Replaced by another file with the same size and time stamp (an atomic rename).
    const std::string next = dir_ + "/next.plist";
    writeFile(next, stringTableXml(fullTable({"Score"}, "v3")));
    setModified(next, 2000);
    std::filesystem::rename(next, tablePath());
    EXPECT_EQ(TeskMultiLanguageString("Score"), "Score#13v3");

    // A key added.
    writeTable(fullTable({"Score", "DONE"}, "v4"));
    EXPECT_EQ(TeskMultiLanguageString("DONE"), "DONE#13v4");
}

// Every answer equals the entry a fresh read of the file gives.
TEST_F(TextLookup, AnswersEqualAFreshReadOfTheFile) {
    auto table = fullTable({"Score", "NEXT", "WELL", "DONE", "Timer", "Pre-K", "Noun", "word11", "word692"});
    table["GREAT WORK"] = std::vector<std::string>(55, "");
    table["GREAT WORK"][13] = "GREAT WORK";
    writeTable(table);
    Harness h(options("en"));
    std::string data = eng::resources().readFile(kMultiLanguageFile).value_or("");
    bool ok = false;
    const eng::StringArrayDict fresh = eng::parseStringArrayDict(data, &ok);
    ASSERT_TRUE(ok);
    for (const auto& [key, texts] : fresh) {
        for (int language = 0; language < 55; ++language) {
            h.store().setBoolForKey(kKeyIsLocalAppLanguage, true);
            h.store().setIntegerForKey(kKeyMyMultiLanguageID, language);
            ASSERT_EQ(TeskMultiLanguageString(key), texts[size_t(language)]) << key << " " << language;
        }
        ASSERT_EQ(TeskMultiLanguageString1(key), texts[13]);
    }
}

}  // namespace
