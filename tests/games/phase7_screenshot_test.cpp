// Headless pictures of the matching cards at a few moments, drawn by the software renderer into
// build/screenshots/ so the art and layout can be looked at.
#include <gtest/gtest.h>

#include "engine/backend/sdl/sdl_backends.hpp"
#include "tests/games/phase7_support.hpp"
#include "tests/menus/panel_support.hpp"
#include "tests/support/screenshots.hpp"

using namespace phase7_test;
using harness::saveScreenshotAs;

namespace {

// Each word is {type, index}. The types stay within the {1, 6} switched on below and no index is
// 1, since scriptFor needs both to steer the draw: type 6 is scripted as 5, and 5 % 6 + 1 gives 6
// back.
const Deal kDeal{.words = {{{1, 12}, {6, 30}, {1, 4}, {6, 7}, {1, 25}, {6, 61}}}, .order = {3, 0, 5, 1, 4, 2}, .design = 1};

}  // namespace

TEST(MatchingCardsScreenshots, DrawsTheGameAtAFewMoments) {
    harness::Harness h({.screenshots = true});
    panel_test::StandInScreens screens;
    Opened opened = openMatchingCards(h, {.types = {1, 6}, .letterCase = 30}, kDeal);
    Phase_7* game = opened.game;
    ASSERT_TRUE(game);

    // Times count from the scene's entry. Opening with a deal has already run the clock to 1.2 s,
    // so the first moment has to lie after that.
    advanceTo(h, opened.entered, 2.0);
    saveScreenshotAs(h, "phase7_1_stack.png");
    advanceTo(h, opened.entered, 6.0);
    saveScreenshotAs(h, "phase7_2_dealing.png");

    waitForTheDeal(h, opened);
    tapCard(h, *game, 0);
    h.advance(0.3);
    tapCard(h, *game, 5);
    h.advance(0.3);
    saveScreenshotAs(h, "phase7_3_two_cards_up.png");  // two different words
    h.advance(0.6);
    playPair(h, *game, 1);
    tapCard(h, *game, 2);
    h.advance(0.3);
    tapCard(h, *game, partnerOf(*game, 2));
    // playPair counts judging as 0.5 s after the second tap, so this picture is taken 0.35 s into
    // the reward.
    h.advance(0.5 + 0.35);
    saveScreenshotAs(h, "phase7_4_pair_found.png");  // sparkle and the flying +5
    h.advance(1.5);
    // Pairs 1 and 2 are already found, so these four cards finish the board.
    for (int card : {0, 3, 4, 5}) playPair(h, *game, card);
    h.advance(2.0);
    saveScreenshotAs(h, "phase7_5_complete.png");
}

TEST(MatchingCardsScreenshots, GermanCompletionAndTheTallPhone) {
    {
        harness::Harness h({.language = "de", .screenshots = true});
        panel_test::StandInScreens screens;
        // Indices 2 to 7 keep clear of index 1, which scriptFor rules out.
        Opened opened = openMatchingCards(h, {.types = {1}}, Deal{.words = {{{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}}}});
        ASSERT_TRUE(opened.game);
        waitForTheDeal(h, opened);
        tapCard(h, *opened.game, 0);
        h.advance(0.5);
        saveScreenshotAs(h, "phase7_6_german_card.png");
        h.advance(1.0);
        for (int card = 0; card < Phase_7::kPairs; ++card) playPair(h, *opened.game, card);
        h.advance(2.0);
        saveScreenshotAs(h, "phase7_7_german_complete.png");
    }
    harness::Harness h({.width = 1136, .height = 640, .screenshots = true});
    panel_test::StandInScreens screens;
    // Without a deal the draw is not scripted, so nothing here may depend on particular words.
    Opened opened = openMatchingCards(h);
    ASSERT_TRUE(opened.game);
    waitForTheDeal(h, opened);
    saveScreenshotAs(h, "phase7_8_tall_phone.png");
}
