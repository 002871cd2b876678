// Headless pictures of the flash cards at a few moments, drawn by the software renderer into
// build/screenshots/ so the art and layout can be looked at.
#include <gtest/gtest.h>

#include "engine/backend/sdl/sdl_backends.hpp"
#include "tests/games/flashcard_support.hpp"
#include "tests/support/screenshots.hpp"

using flashcard_test::advanceTo;
using flashcard_test::openFlashCards;

TEST(FlashCardScreenshots, DrawsTheGameAtAFewMoments) {
    harness::Harness h({.renderer = [] { return eng::makeSoftwareRenderer(1024, 768); }});
    FleshCard* game = openFlashCards(h, {.types = {1, 6}, .letterCase = 30});
    ASSERT_TRUE(game);
    const double entered = h.time();

    struct Moment {
        double at;
        const char* name;
        bool pageFirst;
    };
    // (The software renderer draws every frame, so the run stays short: the first ship's visit.)
    const Moment moments[] = {
        {2.0, "flashcards_1_first_word.png", false},
        {9.5, "flashcards_2_ship_arrives.png", false},
        {11.3, "flashcards_3_card_sliding.png", true},
        {13.5, "flashcards_4_alien_beamed_down.png", false},
    };
    for (const Moment& m : moments) {
        if (m.pageFirst) {
            advanceTo(h, entered, m.at - 0.3);
            h.tap(game->nextButton);
        }
        advanceTo(h, entered, m.at);
        harness::saveScreenshotAs(h, m.name);
    }
}
