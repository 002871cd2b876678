// Gears words: what the nine-slot draw gives for the player's selection, how the words are written
// on the gears (letter case, font size, lowering by length), and the titles in other languages.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "shell/MultiLanguage.hpp"
#include "tests/games/gearview_support.hpp"

using namespace gearview_test;

namespace {

// Runs a game to its word draw with the harness's own random numbers; returns its nine words.
std::vector<Word> drawnWords(harness::Harness& h, const Selection& selection) {
    GearView* game = openGears(h, selection);
    EXPECT_TRUE(game);
    if (!game) return {};
    advanceTo(h, h.time(), 2.1);
    std::vector<Word> out;
    for (int k = 0; k < GearView::kSlots; ++k) out.push_back(game->slots.word(k));
    return out;
}

// Index of a word of `type` whose text has `length` bytes (0 if none), after `after`.
int wordOfLength(int type, size_t length, int after = 1) {
    for (int i = after + 1; i <= wordCount(type); ++i)
        if (TeskMultiLanguageString(wordKey(type, i)).size() == length) return i;
    return 0;
}

}  // namespace

// Nine different included words, none of them index 1, only of the switched-on types of the active
// player, over several games.
TEST(GearsWords, NineDifferentIncludedWordsOfTheSwitchedOnTypes) {
    std::vector<std::pair<int, int>> mostOfTypeOne;  // 1..24 excluded: 25..40 are left
    for (int i = 1; i <= 24; ++i) mostOfTypeOne.push_back({1, i});
    struct Case {
        const char* what;
        Selection selection;
        std::set<int> types;
        int lowestIndex;
    };
    const Case cases[] = {
        {"first run: type 1 only", {.types = {1}}, {1}, 2},
        {"two types", {.types = {2, 6}}, {2, 6}, 2},
        {"16 words left of type 1", {.types = {1}, .excluded = mostOfTypeOne}, {1}, 25},
        {"the second player's types", {.types = {3}, .player = 1}, {3}, 2},
    };
    harness::Harness h({.seed = 7});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int game = 0; game < 3; ++game) {
            const std::vector<Word> words = drawnWords(h, c.selection);
            ASSERT_EQ(words.size(), size_t(GearView::kSlots));
            std::set<std::pair<int, int>> distinct;
            for (const Word& w : words) {
                EXPECT_TRUE(c.types.count(w.type)) << w.type;
                EXPECT_TRUE(isWord(w.type, w.index));
                EXPECT_GE(w.index, c.lowestIndex);
                distinct.insert({w.type, w.index});
            }
            EXPECT_EQ(distinct.size(), words.size()) << "nine different words";
        }
        // The next case starts from a clean selection.
        for (auto [type, index] : c.selection.excluded) eng::store().setIntegerForKey(exclusionKey(type, index, c.selection.player), 0);
    }
}

// A damaged store that excludes every word of the only switched-on type still gives a game of
// nine different words instead of a draw that never ends.
TEST(GearsWords, EveryWordOfTheTypeExcludedStillGivesNineWords) {
    std::vector<std::pair<int, int>> all;
    for (int i = 1; i <= wordCount(1); ++i) all.push_back({1, i});
    harness::Harness h;
    GearView* game = openGears(h, {.types = {1}, .excluded = all});
    ASSERT_TRUE(game);
    const double entered = h.time();
    advanceTo(h, entered, 2.1);
    std::set<std::pair<int, int>> distinct;
    for (int k = 0; k < GearView::kSlots; ++k) {
        const Word w = game->slots.word(k);
        EXPECT_TRUE(isWord(w.type, w.index)) << k;
        EXPECT_FALSE(game->wordTexts[k]->getString().empty()) << k;
        distinct.insert({w.type, w.index});
    }
    EXPECT_EQ(distinct.size(), size_t(GearView::kSlots));
    advanceTo(h, entered, 12.6);
    EXPECT_EQ(game->dragState, GearView::kDragFree) << "the game goes on";
}

// The word texts: the letter-case style in English only, black, 31 on the first five gears and 25
// on the others, lowered by 5 when the text has 5 or more bytes and by 2 otherwise; each word
// written to the log.
TEST(GearsWords, WordTextsFollowTheLetterCaseAndTheirLength) {
    struct Case {
        const char* language;
        int style;
    };
    for (const Case c : {Case{"en", 40}, Case{"en", 30}, Case{"en", 20}, Case{"de", 40}}) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.style));
        harness::Harness h({.language = c.language});
        // Slots 0 and 5 get a short word, slots 1 and 6 a long one; the rest fill up with others.
        const int short1 = wordOfLength(1, 3), short2 = wordOfLength(1, 3, short1);
        const int long1 = wordOfLength(1, 5), long2 = wordOfLength(1, 5, long1);
        ASSERT_TRUE(short1 && short2 && long1 && long2);
        std::vector<int> others;
        for (int i = 2; others.size() < 5; ++i)
            if (i != short1 && i != short2 && i != long1 && i != long2) others.push_back(i);
        const std::vector<int> indices = {short1, long1, others[0], others[1], others[2], short2, long2, others[3], others[4]};
        LogCapture log;
        GearView* game = openGears(h, {.letterCase = c.style});
        ASSERT_TRUE(game);
        drawWordsWith(h, h.time(), typeOneWords(indices));
        for (int k = 0; k < GearView::kSlots; ++k) {
            SCOPED_TRACE(k);
            eng::Label* text = game->wordTexts[k];
            ASSERT_TRUE(text);
            const std::string stored = TeskMultiLanguageString(wordKey(1, indices[k]));
            const std::string shown = LanguageID == 13 ? applyLetterCase(stored, c.style) : stored;
            EXPECT_EQ(text->getString(), shown);
            EXPECT_EQ(text->getParent(), game->wordGears[k]);
            EXPECT_EQ(text->getColor(), eng::Color3B::BLACK);
            EXPECT_LE(text->getFontSize(), k < 5 ? 31 : 25);
            EXPECT_LE(text->getRenderedWidth(), 100.5f) << "fitted to the gear";
            const eng::Size gear = game->wordGears[k]->getContentSize();
            EXPECT_FLOAT_EQ(text->getPositionX(), gear.width / 2);
            EXPECT_FLOAT_EQ(text->getPositionY(), gear.height / 2 - (stored.size() >= 5 ? 5 : 2));
            EXPECT_TRUE(log.has("GearView", "Uniq_Number[" + std::to_string(k) + "]====" + std::to_string(indices[k])));
        }
        for (int k : {0, 5}) EXPECT_EQ(game->wordTexts[k]->getFontSize(), k < 5 ? 31 : 25) << "short words keep their size";
        if (c.style == 40 && LanguageID == 13) {
            EXPECT_NE(game->wordTexts[0]->getString(), TeskMultiLanguageString(wordKey(1, short1))) << "upper case shows";
        }
    }
}

// In other languages the popup's titles are localised labels instead of the English pictures.
TEST(GearsWords, OtherLanguagesWriteTheTitlesAsText) {
    harness::Harness h({.language = "de"});
    ASSERT_NE(LanguageID, 13);
    GearView* game = openGears(h);
    ASSERT_TRUE(game);
    auto* well = dynamic_cast<eng::Label*>(game->wellTitle);
    auto* done = dynamic_cast<eng::Label*>(game->doneTitle);
    ASSERT_TRUE(well && done);
    EXPECT_EQ(well->getString(), TeskMultiLanguageString("WELL"));
    EXPECT_EQ(done->getString(), TeskMultiLanguageString("DONE"));
    EXPECT_EQ(well->getParent(), game->popup);
    EXPECT_EQ(done->getColor(), (eng::Color3B{0, 0, 255}));
    EXPECT_NE(well->getColor(), eng::Color3B::WHITE) << "readable on the light popup";
    EXPECT_EQ(done->getLocalZOrder(), 10);
    EXPECT_FLOAT_EQ(well->getPositionX(), 315);
    EXPECT_FLOAT_EQ(well->getPositionY(), 264);
    EXPECT_FLOAT_EQ(done->getPositionX(), 504);
    EXPECT_FLOAT_EQ(done->getPositionY(), 176);
    EXPECT_LE(well->getRenderedWidth(), 300.5f);
    EXPECT_FALSE(h.findSprite("GearWELL.png"));
    EXPECT_EQ(game->scoreCaption->getString(), TeskMultiLanguageString("Score"));
    EXPECT_EQ(game->nextCaption->getString(), TeskMultiLanguageString("NEXT"));
}

// Should a language write two list words alike (here French word 35 of grade 3 made to read like
// word 19 of pre-K), a gear that reads exactly like another slot's word fits that slot's speaker
// too, and the other gear with the same text then fits the first one's speaker: the child cannot
// tell the two apart.
TEST(GearsWords, TwoGearsThatReadAlikeFitEitherSpeaker) {
    harness::TempFolder twins{harness::twinWordsFolder(19, 1, 19, 5, 35)};
    harness::Harness h({.language = "fr", .overlays = {twins.path}});
    ASSERT_NE(LanguageID, 13);
    // Two words (neither index 1) with the same text, and seven more whose texts differ from all.
    Word twinA, twinB;
    std::map<std::string, Word> seen;
    for (int t = 1; t <= kWordTypeCount && !twinA.type; ++t)
        for (int i = 2; i <= wordCount(t) && !twinA.type; ++i) {
            auto [it, fresh] = seen.insert({TeskMultiLanguageString(wordKey(t, i)), Word{t, i}});
            if (!fresh) {
                twinA = it->second;
                twinB = {t, i};
            }
        }
    ASSERT_TRUE(twinA.type) << "the twins' table holds two French words written alike";
    const std::string twinText = TeskMultiLanguageString(wordKey(twinA.type, twinA.index));
    std::vector<Word> words = {twinA};
    std::set<std::string> texts = {twinText};
    for (int i = 2; words.size() < 4; ++i)
        if (texts.insert(TeskMultiLanguageString(wordKey(twinA.type, i))).second) words.push_back({twinA.type, i});
    words.push_back(twinB);
    for (int i = 2; words.size() < size_t(GearView::kSlots); ++i)
        if (texts.insert(TeskMultiLanguageString(wordKey(twinA.type, i))).second) words.push_back({twinA.type, i});

    // Types slot by slot, then the fix-up pass draws every slot's index 1 again, in slot order.
    std::vector<uint32_t> script;
    for (const Word& w : words) script.push_back(uint32_t(w.type - 1));
    for (const Word& w : words) script.push_back(uint32_t(w.index - 1));
    std::vector<int> types = {twinA.type};
    if (twinB.type != twinA.type) types.push_back(twinB.type);

    GearView* game = openGears(h, {.types = types});
    ASSERT_TRUE(game);
    const double entered = h.time();
    drawWordsWith(h, entered, script);
    for (int k = 0; k < GearView::kSlots; ++k) ASSERT_EQ(game->slots.word(k), words[k]) << k;
    ASSERT_EQ(game->wordTexts[0]->getString(), game->wordTexts[4]->getString());
    advanceTo(h, entered, 12.6);

    eng::Sprite* gearOfSlot0 = game->wordGears[0];
    eng::Sprite* gearOfSlot4 = game->wordGears[4];
    dragGear(h, *game, 4, fingerOverSpeaker(*game, 0), 1);
    EXPECT_TRUE(game->bigGears[0]->isVisible()) << "slot 4's gear fits slot 0's speaker";
    EXPECT_FALSE(game->bigGears[4]->isVisible());
    EXPECT_FALSE(gearOfSlot4->isVisible());
    EXPECT_EQ(game->placed, 1);
    EXPECT_EQ(game->wordGears[4], gearOfSlot0) << "the other gear that reads alike now belongs to slot 4";
    ASSERT_TRUE(waitForFreeDrag(h, *game));
    placeGear(h, *game, 4);
    EXPECT_TRUE(game->bigGears[4]->isVisible());
    EXPECT_FALSE(gearOfSlot0->isVisible());
    EXPECT_EQ(game->placed, 2);

    // A gear with another text still fits only its own speaker.
    ASSERT_TRUE(waitForFreeDrag(h, *game));
    dragGear(h, *game, 1, fingerOverSpeaker(*game, 2), 1);
    EXPECT_FALSE(game->bigGears[2]->isVisible());
    EXPECT_EQ(game->placed, 2);
}
