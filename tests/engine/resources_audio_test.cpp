// Resource lookup, property lists, the texture cache, audio ids and the event lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/sprite.hpp"
#include "tests/support/harness.hpp"

using namespace eng;

namespace {

const std::string kData = LUMIRROW_SOURCE_DIR "/tests/engine/data";

TEST(Resources, SearchPathsInOrderAndNamesCannotLeaveThePack) {
    std::string first = harness::makeTempDir(), second = harness::makeTempDir();
    { std::ofstream(first + "/only-first.txt") << "1"; }
    { std::ofstream(second + "/both.txt") << "2"; }
    { std::ofstream(first + "/both.txt") << "1"; }
    { std::ofstream(second + "/space name .mp3") << "s"; }
    Resources r;
    r.setSearchPaths({first, second});
    EXPECT_EQ(r.fullPath("both.txt"), first + "/both.txt");
    EXPECT_EQ(*r.readFile("space name .mp3"), "s");
    EXPECT_EQ(r.fullPath("nothing.png"), "");
    EXPECT_EQ(r.fullPath("../" + std::filesystem::path(second).filename().string() + "/both.txt"), "");
    EXPECT_EQ(r.fullPath(second + "/both.txt"), second + "/both.txt");  // absolute paths are taken as they are
    EXPECT_FALSE(r.readFile("").has_value());
    std::filesystem::remove_all(first);
    std::filesystem::remove_all(second);
}

TEST(Resources, PlistDictionaryOfStringArrays) {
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
    for (const char* bad : {"", "<plist>", "<?xml version=\"1.0\"?><plist><array/></plist>", "\x01\x02garbage"}) {
        bool okBad = true;
        EXPECT_TRUE(parseStringArrayDict(bad, &okBad).empty());
        EXPECT_FALSE(okBad) << bad;
    }
}

TEST(Textures, SizesFromTheFileAndAPlaceholderForAMissingPicture) {
    harness::Harness h({.bootGame = false, .resources = kData});
    std::vector<std::string> warnings;
    auto old = setLogSink([&](LogLevel l, const std::string&, const std::string& t) {
        if (l >= LogLevel::Warn) warnings.push_back(t);
    });
    auto s = Sprite::create("cover.png");
    EXPECT_EQ(s->getContentSize(), Size(64, 48));
    auto missing1 = Sprite::create("gone.png");
    auto missing2 = Sprite::create("gone.png");
    setLogSink(old);
    EXPECT_EQ(missing1->getContentSize(), Size(TextureCache::kPlaceholderSize, TextureCache::kPlaceholderSize));
    EXPECT_TRUE(missing2->getTexture()->placeholder);
    EXPECT_EQ(missing2->getFileName(), "gone.png");
    EXPECT_EQ(warnings.size(), 1u);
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
    p.arg.reset();
    p.method = "hideMore";
    EXPECT_EQ(p.toJson(), R"({"t":1.5,"kind":"platform","method":"hideMore","arg":null})");
    GameEvent s;
    s.kind = "scene";
    s.name = "Main_Screen";
    EXPECT_EQ(s.toJson(), R"({"t":0.0,"kind":"scene","name":"Main_Screen"})");
}

}  // namespace
