// Headless pictures of the game selection screen and of a bingo board in languages of other
// scripts (Arabic, Hindi, Japanese, Russian, Ukrainian, Thai), drawn by the software renderer into
// build/screenshots/ so their texts, grade labels and words can be looked at. Every bingo word
// fits its cell.
#include <gtest/gtest.h>

#include <string>

#include "menus/Level_Screen.hpp"
#include "tests/games/phase3_support.hpp"
#include "tests/support/screenshots.hpp"

using harness::saveScreenshotAs;

namespace {

class LanguageScreenshots : public ::testing::TestWithParam<const char*> {};

TEST_P(LanguageScreenshots, GameSelectionAndBingo) {
    const std::string code = GetParam();
    {
        harness::Harness h({.language = code, .screenshots = true});
        h.advance(1.0);
        eng::director().replaceScene(Level_Screen::createScene());
        h.advance(9.0);
        auto* screen = h.find<Level_Screen>();
        ASSERT_NE(screen, nullptr);
        h.tap(screen->groupCircle(4));  // grade 2 on as well
        h.advance(0.4);
        saveScreenshotAs(h, "language_" + code + "_game_selection.png");
    }
    harness::Harness h({.language = code, .screenshots = true});
    bingo_test::ScriptedRandom random;
    Phase_3* game = bingo_test::openBingo(h, random, {.types = {1, 3, 6}});
    ASSERT_TRUE(game);
    bingo_test::advanceTo(h, h.time(), 3.5);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const eng::Label* word = game->cellWords[r][c];
            EXPECT_LE(word->getRenderedWidth(), 90.5f) << word->getString();
        }
    saveScreenshotAs(h, "language_" + code + "_bingo.png");
}

INSTANTIATE_TEST_SUITE_P(Scripts, LanguageScreenshots, ::testing::Values("ar", "hi", "ja", "ru", "uk", "th"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
