// Resource lookup, property lists, the texture cache, audio ids and the event lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/sprite.hpp"
#include "tests/support/harness.hpp"

using namespace eng;

namespace {

// The macro has to expand to a string literal, because it is joined to the path by literal
// concatenation before the std::string is built.
const std::string kData = LUMIRROW_SOURCE_DIR "/tests/engine/data";

TEST(Resources, SearchPathsInOrderAndNamesCannotLeaveThePack) {
    std::string first = harness::makeTempDir(), second = harness::makeTempDir();
    { std::ofstream(first + "/only-first.txt") << "1"; }
    { std::ofstream(second + "/both.txt") << "2"; }
    { std::ofstream(first + "/both.txt") << "1"; }
    { std::ofstream(second + "/space name .mp3") << "s"; }
    // The files above were written through temporary streams, which close at the end of their
    // statements, so the contents are on disk before the first lookup.
    Resources r;
    r.setSearchPaths({first, second});
    // The name exists in both folders, and the order given to setSearchPaths decides which one
    // wins.
    EXPECT_EQ(r.fullPath("both.txt"), first + "/both.txt");
    // This file lies in the second folder alone, so the lookup has to move on after missing in the
    // first. The space before the dot is part of the name and must not be trimmed.
    EXPECT_EQ(*r.readFile("space name .mp3"), "s");
    EXPECT_EQ(r.fullPath("nothing.png"), "");
    // The name climbs out of a search path and down into the other folder. If the two temporary
    // folders are siblings, the file really is there, so the empty result has to come from
    // refusing the name and not from failing to find it.
    EXPECT_EQ(r.fullPath("../" + std::filesystem::path(second).filename().string() + "/both.txt"), "");
    EXPECT_EQ(r.fullPath(second + "/both.txt"), second + "/both.txt");  // absolute paths are taken as they are
    // An empty name gives no value at all, which a caller can tell apart from a file that exists
    // but is empty.
    EXPECT_FALSE(r.readFile("").has_value());
    std::filesystem::remove_all(first);
    std::filesystem::remove_all(second);
}

// The active language's folder is looked in first within each search path, then the path's top
// (the English file); a language without a version of its own gets the English one.
TEST(Resources, LanguageFolderFirstThenTheEnglishFile) {
    std::string first = harness::makeTempDir(), second = harness::makeTempDir();
    std::filesystem::create_directories(first + "/lang/de");
    std::filesystem::create_directories(second + "/lang/de");
    { std::ofstream(first + "/PROMPT .mp3") << "en"; }
    { std::ofstream(first + "/lang/de/PROMPT .mp3") << "de"; }
    { std::ofstream(first + "/only-english.mp3") << "en"; }
    { std::ofstream(second + "/lang/de/second-only.mp3") << "de2"; }
    { std::ofstream(second + "/lang/de/only-english.mp3") << "de2"; }
    Resources r;
    r.setSearchPaths({first, second});
    struct Case {
        std::string folder, name, from;
    };
    // The rows share one Resources and run in order, so each also checks that the folder set by
    // the row before is forgotten. The last row shows it: second-only.mp3 was just found through
    // lang/de, and with the folder set back to empty it must no longer be found.
    const Case cases[] = {
        {"", "PROMPT .mp3", first + "/PROMPT .mp3"},
        {"lang/de", "PROMPT .mp3", first + "/lang/de/PROMPT .mp3"},
        {"lang/fr", "PROMPT .mp3", first + "/PROMPT .mp3"},  // no French version: English
        // An earlier search path's English file wins over a later path's language version.
        {"lang/de", "only-english.mp3", first + "/only-english.mp3"},
        {"lang/de", "second-only.mp3", second + "/lang/de/second-only.mp3"},
        {"", "second-only.mp3", ""},
    };
    for (const auto& c : cases) {
        r.setLanguageFolder(c.folder);
        EXPECT_EQ(r.fullPath(c.name), c.from) << "folder '" << c.folder << "', " << c.name;
    }
    // The folder never opens a way out of the pack.
    r.setLanguageFolder("lang/de");
    EXPECT_EQ(r.fullPath("../x.mp3"), "");
    std::filesystem::remove_all(first);
    std::filesystem::remove_all(second);
}

TEST(Resources, PlistDictionaryOfStringArrays) {
    // The table mixes in values that are not strings. The scalar key is dropped because its value
    // is not an array, which leaves two entries. The integer inside the Name array becomes an
    // empty string, so the elements around it keep their positions.
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>word11</key><array><string>a</string><string>б</string><string></string></array>
  <key>Name</key><array><string>English</string><integer>3</integer></array>
  <key>scalar</key><string>ignored</string>
</dict></plist>)";
    bool ok = false;
    auto d = parseStringArrayDict(xml, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d["word11"], (std::vector<std::string>{"a", "б", ""}));
    EXPECT_EQ(d["Name"], (std::vector<std::string>{"English", ""}));
    // In order: no input, an unclosed element, well-formed XML whose root value is an array
    // instead of a dictionary, and bytes that are not XML. The flag starts as true so that a
    // parser that leaves it untouched on failure is caught.
    for (const char* bad : {"", "<plist>", "<?xml version=\"1.0\"?><plist><array/></plist>", "\x01\x02garbage"}) {
        bool okBad = true;
        EXPECT_TRUE(parseStringArrayDict(bad, &okBad).empty());
        EXPECT_FALSE(okBad) << bad;
    }
}

// String tables of the fuzz target's seed corpus: a NUL inside a key or string makes the whole
// table unreadable (the game falls back to showing keys) instead of ending in a library assertion.
TEST(Resources, PlistTablesWithANulInsideAKeyOrStringAreRefused) {
    const struct {
        const char* file;
        bool ok;
        size_t entries;
    } cases[] = {
        {"small.plist", true, 2},
        {"small.bplist", true, 2},
        {"regress-nul-in-text.plist", false, 0},
        {"regress-nul-in-key.bplist", false, 0},
        {"regress-nul-in-text.bplist", false, 0},
    };
    for (const auto& c : cases) {
        // Binary mode and stream buffer iterators keep every byte, including whitespace and the
        // NUL bytes these cases are about; formatted reading with >> would skip whitespace.
        std::ifstream in(std::string(LUMIRROW_SOURCE_DIR "/fuzz/corpus/string_table/") + c.file, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened also gives empty data, and empty data is refused with no
        // entries. Without this stop, the rows that expect a refusal would pass with their file
        // gone.
        ASSERT_FALSE(data.empty()) << c.file;
        // The flag starts as the opposite of the expected answer, so each row proves that the
        // parser wrote it.
        bool ok = !c.ok;
        EXPECT_EQ(parseStringArrayDict(data, &ok).size(), c.entries) << c.file;
        EXPECT_EQ(ok, c.ok) << c.file;
    }
    bool ok = false;
    // An absolute path needs no search paths, so a default Resources will do. The binary form has
    // to give the same UTF-8 text as the XML form, although binary property lists store non-ASCII
    // strings as UTF-16.
    auto binary = parseStringArrayDict(*Resources().readFile(LUMIRROW_SOURCE_DIR "/fuzz/corpus/string_table/small.bplist"), &ok);
    EXPECT_EQ(binary["word11"], (std::vector<std::string>{"a", "\u0431"}));
}

TEST(Textures, SizesFromTheFileAndAPlaceholderForAMissingPicture) {
    harness::Harness h({.bootGame = false, .resources = kData});
    std::vector<std::string> warnings;
    // The sink holds a reference to the local vector, so the old sink has to be back in place
    // before the test returns. The same goes for the audio test below.
    auto old = setLogSink([&](LogLevel l, const std::string&, const std::string& t) {
        if (l >= LogLevel::Warn) warnings.push_back(t);
    });
    auto s = Sprite::create("cover.png");
    EXPECT_EQ(s->getContentSize(), Size(64, 48));
    auto missing1 = Sprite::create("gone.png");
    // The second request for the same missing picture gets a placeholder too but adds no warning,
    // hence the count of one below.
    auto missing2 = Sprite::create("gone.png");
    setLogSink(old);
    EXPECT_EQ(missing1->getContentSize(), Size(TextureCache::kPlaceholderSize, TextureCache::kPlaceholderSize));
    EXPECT_TRUE(missing2->getTexture()->placeholder);
    // The sprite keeps the name it was asked for, even though what it shows is the placeholder.
    EXPECT_EQ(missing2->getFileName(), "gone.png");
    EXPECT_EQ(warnings.size(), 1u);
    // The sprites are still alive here and hold on to their textures; the cache must count as
    // empty all the same.
    textures().removeAll();
    EXPECT_EQ(textures().size(), 0u);
}

TEST(Audio, IdsAreUniqueAndEveryCallIsRecorded) {
    harness::Harness h({.bootGame = false, .resources = kData});
    std::vector<std::string> warnings;
    auto old = setLogSink([&](LogLevel l, const std::string&, const std::string& t) {
        if (l >= LogLevel::Warn) warnings.push_back(t);
    });
    auto& a = audio();
    // The sound files are missing here, yet an id is still handed out and the call is still
    // recorded.
    uint32_t id1 = a.playEffect("tap button.mp3");
    uint32_t id2 = a.playEffect("tap button.mp3");
    a.stopEffect(id1);
    a.stopEffect(id1);  // harmless twice
    a.playBackgroundMusic("MAIN SCREEN.mp3", true);
    a.setBackgroundMusicVolume(0);
    a.stopAllEffects();
    setLogSink(old);
    EXPECT_NE(id1, id2);
    EXPECT_GT(id2, id1);
    EXPECT_EQ(warnings.size(), 2u);  // each missing file once
    std::vector<std::string> lines;
    for (auto& e : events().all()) lines.push_back(e.toJson());
    // The indexes follow the calls above: 0 and 1 are the plays, 2 and 3 the stops (the repeated
    // stop is recorded too), 4 the music, 5 the volume and 6 stopAll. The time stays 0.0 because
    // no frame has been run, and at() throws if an event is absent.
    EXPECT_EQ(lines.at(0), R"({"t":0.0,"kind":"effect","op":"play","file":"tap button.mp3","loop":false,"id":)" +
                               std::to_string(id1) + "}");
    EXPECT_EQ(lines.at(2), R"({"t":0.0,"kind":"effect","op":"stop","id":)" + std::to_string(id1) + "}");
    EXPECT_EQ(lines.at(4), R"({"t":0.0,"kind":"music","op":"play","file":"MAIN SCREEN.mp3","loop":true})");
    EXPECT_EQ(lines.at(5), R"({"t":0.0,"kind":"volume","target":"music","value":0.0})");
    EXPECT_EQ(lines.at(6), R"({"t":0.0,"kind":"effect","op":"stopAll"})");
}

TEST(Events, PlatformAndSceneLines) {
    GameEvent p;
    p.t = 1.5;
    p.kind = "platform";
    p.method = "call_multilang";
    p.arg = "13";
    EXPECT_EQ(p.toJson(), R"({"t":1.5,"kind":"platform","method":"call_multilang","arg":"13"})");
    // A platform call without an argument still writes the arg field, as null, so the line keeps
    // its shape.
    p.arg.reset();
    p.method = "hideMore";
    EXPECT_EQ(p.toJson(), R"({"t":1.5,"kind":"platform","method":"hideMore","arg":null})");
    GameEvent s;
    s.kind = "scene";
    s.name = "Main_Screen";
    EXPECT_EQ(s.toJson(), R"({"t":0.0,"kind":"scene","name":"Main_Screen"})");
}

// The log keeps only its latest events in memory (none in the program); the listener, which
// --events-out writes through, hears every one.
TEST(Events, OnlyTheLatestAreKeptAndTheListenerHearsAll) {
    // The three sizes cover an empty log, a small one, and the default. The check of the oldest id
    // subtracts unsigned numbers, so it needs kDefaultKept to be no larger than n.
    for (size_t kept : {size_t(0), size_t(1000), EventLog::kDefaultKept}) {
        SCOPED_TRACE(kept);
        EventLog log;
        log.setKept(kept);
        size_t heard = 0;
        log.setListener([&](const GameEvent&) { ++heard; });
        const size_t n = 250000;
        for (size_t i = 0; i < n; ++i) {
            GameEvent e;
            e.kind = "effect";
            e.id = uint32_t(i);
            log.add(std::move(e));
        }
        EXPECT_EQ(heard, n);
        ASSERT_EQ(log.all().size(), std::min(kept, n));
        // front() and back() may not be called on an empty log. With 1000 kept out of 250000, the
        // ids left run from 249000 to 249999.
        if (kept > 0) {
            EXPECT_EQ(log.all().back().id, n - 1);
            EXPECT_EQ(log.all().front().id, n - kept);
        }
    }
    // This part boots the engine directly instead of through the harness, to check that eventsKept
    // reaches the engine's own log. It therefore has to call shutdown itself.
    EngineConfig program;
    program.eventsKept = 0;
    program.dataDir = harness::makeTempDir();
    Engine::boot(std::move(program));
    eng::store().setIntegerForKey("k", 1);
    EXPECT_TRUE(eng::events().all().empty());
    Engine::shutdown();
}

}  // namespace
