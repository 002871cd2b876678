#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/random.hpp"

namespace {

TEST(Log, OnceKeysLogOnlyTheFirstTimeAndLevelsFilter) {
    std::vector<std::string> lines;
    auto old = eng::setLogSink([&](eng::LogLevel, const std::string& tag, const std::string& text) {
        lines.push_back(tag + ":" + text);
    });
    eng::resetLogOnce();
    eng::setLogLevel(eng::LogLevel::Info);
    eng::logOnce(eng::LogLevel::Warn, "missing a.png", "res", "missing a.png");
    eng::logOnce(eng::LogLevel::Warn, "missing a.png", "res", "missing a.png");
    eng::logOnce(eng::LogLevel::Warn, "missing b.png", "res", "missing b.png");
    ENG_LOGD("game", "ccp(POSX*%2.0f,POSY*%2.0f)", 12.0, 30.0);  // below the level
    ENG_LOGI("game", "ccp(POSX*%2.0f,POSY*%2.0f)", 12.0, 30.0);
    eng::setLogSink(old);
    EXPECT_EQ(lines, (std::vector<std::string>{"res:missing a.png", "res:missing b.png", "game:ccp(POSX*12,POSY*30)"}));
}

TEST(Log, ParsesLevelNames) {
    eng::LogLevel l;
    EXPECT_TRUE(eng::parseLogLevel("debug", l));
    EXPECT_EQ(l, eng::LogLevel::Debug);
    EXPECT_TRUE(eng::parseLogLevel("off", l));
    EXPECT_EQ(l, eng::LogLevel::Off);
    EXPECT_FALSE(eng::parseLogLevel("loud", l));
}

TEST(Random, SeededSourceRepeatsAndCanBeRemoved) {
    auto run = [] {
        eng::setRandomSource(eng::seededRandomSource(42));
        std::vector<uint32_t> v;
        for (int i = 0; i < 5; ++i) v.push_back(eng::random32());
        return v;
    };
    auto a = run(), b = run();
    EXPECT_EQ(a, b);
    eng::setRandomSource(eng::seededRandomSource(43));
    EXPECT_NE(eng::random32(), a[0]);
    eng::setRandomSource({});
    // arc4random again: two draws are (almost surely) not both zero
    EXPECT_NE(eng::random32() | eng::random32(), 0u);
}

}  // namespace
