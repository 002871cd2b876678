// Matching cards: the layout, the panel out of sight, the wide display, the start-up timeline with
// the deal and the timer, the words on the cards, and the ways out (home button, back key).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "effects/ParticleSetup.hpp"
#include "menus/SettingPanel.hpp"
#include "shell/MultiLanguage.hpp"
#include "tests/games/phase7_support.hpp"
#include "tests/menus/panel_support.hpp"
#include "tests/support/game_helpers.hpp"

using namespace phase7_test;

namespace {

using harness::at;

// Shared ground of the tests that run on the default display and language. A test calls open()
// first and then moves the clock with advanceTo(h, entered, t), so the times in the tests count
// from the entry into the game and not from the start of the harness. The harness is declared
// before the members that depend on it, so it is built first and destroyed last.
class MatchingCardsScene : public ::testing::Test {
protected:
    // With no deal given the game draws its own words; a Deal scripts the words, the pair order
    // and the card design, so a test can name the exact cards it expects.
    void open(const Selection& selection = {}, std::optional<Deal> deal = std::nullopt) {
        opened = openMatchingCards(h, selection, deal);
        game = opened.game;
        // A fatal assertion in a helper leaves only the helper: the calling test runs on, with
        // game null and entered still 0.
        ASSERT_TRUE(game);
        entered = opened.entered;
    }
    harness::Harness h;
    panel_test::StandInScreens screens;
    Opened opened;
    Phase_7* game = nullptr;
    double entered = 0;
};

// Each word is {type, index}. Card i below 6 carries words[i], card 6 + k carries words[order[k]];
// with this reversed order card 6 gets {1, 7} and card 11 gets {1, 2}. Design 2 selects the
// pictures whose names end in Card2.
const Deal kTypeOneDeal{.words = {{{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}}}, .order = {5, 4, 3, 2, 1, 0}, .design = 2};

}  // namespace

TEST_F(MatchingCardsScene, BuildsTheLayoutWithThePanelOutOfSight) {
    // Taken before open(), so that the platform calls made while the scene is being entered are
    // part of the list searched further down.
    const double t0 = h.time();
    open();
    advanceTo(h, entered, 1.0);  // the fade into the game is over
    // The base pointer lets sprites, labels, buttons and layers share one table; the name is only
    // for the failure message.
    struct Placed {
        const char* what;
        const eng::Node* node;
        eng::Vec2 at;
        int z;
    };
    // Things not yet in play are handled in two ways: the spare box, the +5 and the completion
    // layer are parked at (10000, 10000), while veil and popup already have their final centre and
    // must be out of sight by other means, which the isOnScreen checks below cover. WELL is a
    // child of the popup, so its coordinates are relative to the popup.
    const Placed placed[] = {
        {"background", game->background, {512, 384}, 0},
        {"home", game->homeButton(), {970, 564}, 1000},
        {"help", game->helpButton(), {970, 664}, 0},
        {"particles 1", game->particles[0], {0, 0}, 100},
        {"particles 2", game->particles[1], {0, 0}, 100},
        {"score box 1", game->scoreBoxes[0], {27, 739}, 5},
        {"score box 2", game->scoreBoxes[1], {71, 739}, 5},
        {"score box 3", game->scoreBoxes[2], {115, 739}, 5},
        {"spare score box", game->spareScoreBox, {10000, 10000}, 5},
        {"hundreds", game->scoreLabels[0], {27, 739}, 7},
        {"ones", game->scoreLabels[2], {115, 739}, 7},
        {"+5", game->plusFive, {10000, 10000}, 50},
        {"score caption", game->scoreCaption, {212, 739}, 7},
        {"timer box 1", game->timerBoxes[0], {760, 739}, 5},
        {"timer box 3", game->timerBoxes[2], {848, 739}, 5},
        {"timer hundreds", game->timerLabels[0], {760, 739}, 7},
        {"timer ones", game->timerLabels[2], {848, 739}, 7},
        {"timer caption", game->timerCaption, {940, 739}, 7},
        {"completion layer", game->completionLayer, {10000, 10000}, 100},
        {"veil", game->veil, {512, 384}, 0},
        {"popup", game->popup, {512, 384}, 0},
        {"WELL", game->popupWell, {244, 269}, 0},
        {"DONE", game->popupDone, {490, 173}, 0},
        {"NEXT", game->nextButton, {505, 654}, 0},
    };
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.what);
        ASSERT_TRUE(p.node);
        EXPECT_TRUE(at(p.node, p.at)) << p.node->getPositionX() << ", " << p.node->getPositionY();
        EXPECT_EQ(p.node->getLocalZOrder(), p.z);
    }
    EXPECT_TRUE(h.findSprite("phase7_tempi-pad.png"));
    // Three boxes for the score, three for the timer and the spare one: 3 + 3 + 1 = 7.
    EXPECT_EQ(h.findSprites("p1_Score_Retangle.png").size(), 7u);
    EXPECT_FLOAT_EQ(game->homeButton()->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(game->homeButton()->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(game->veil->getScaleX(), 2.0f);
    // popupWell and popupDone hold a Sprite in English but a Label in other languages, so the file
    // name can be reached only through a cast.
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(game->popupWell)->getFileName(), "GearWELL.png");
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(game->popupDone)->getFileName(), "GearDone.png");
    EXPECT_EQ(game->popupWell->getParent(), game->popup);
    // NEXT already stands in its place; the horizontal scale of 0 alone gives it no width to be
    // seen.
    EXPECT_EQ(game->nextButton->getScaleX(), 0.0f);
    EXPECT_EQ(game->nextCaption->getParent(), game->nextButton);
    EXPECT_EQ(game->nextCaption->getString(), TeskMultiLanguageString("NEXT"));
    EXPECT_TRUE(at(game->nextCaption, {game->nextButton->getContentSize().width / 2,
                                       game->nextButton->getContentSize().height / 2 + 5}));
    EXPECT_EQ(game->plusFive->getFontSize(), 120);
    EXPECT_EQ(game->plusFive->getColor(), eng::Color3B::RED);
    EXPECT_EQ(game->scoreCaption->getFontName(), "GROBOLD");
    // The captions are translated texts, so a width limit is checked and not an exact width; the
    // extra 0.5 over 120 is slack for rounding.
    EXPECT_LE(game->scoreCaption->getRenderedWidth(), 120.5f);
    EXPECT_LE(game->timerCaption->getRenderedWidth(), 120.5f);
    EXPECT_GT(game->popup->getNumberOfRunningActions(), 0u) << "the popup pulses from the start";
    // The globals only observe the particles: lock() would give null if the node had gone, so
    // equality also shows that both are still alive.
    EXPECT_EQ(phase7_particle[0].lock().get(), game->particles[0]);
    EXPECT_EQ(phase7_particle[1].lock().get(), game->particles[1]);

    // What is seen at the start: a score and a timer of 000 and nothing of the end.
    for (auto* digit : game->scoreLabels) EXPECT_EQ(digit->getString(), "0");
    for (auto* digit : game->timerLabels) EXPECT_EQ(digit->getString(), "0");
    // The members have different static types, and a braced list in a range-for needs one common
    // type, hence the casts.
    for (const eng::Node* hidden : {static_cast<const eng::Node*>(game->popup), static_cast<const eng::Node*>(game->veil),
                                    static_cast<const eng::Node*>(game->plusFive), static_cast<const eng::Node*>(game->spareScoreBox)})
        EXPECT_FALSE(h.isOnScreen(hidden));
    EXPECT_TRUE(h.isOnScreen(game->scoreCaption));
    EXPECT_TRUE(h.isOnScreen(game->homeButton()));

    // The frame's start: effects stopped, the promotion popup off, the analytics screen name.
    bool promotionOff = false, screenName = false;
    // The two calls may come in any order and among others, so each flag stays set once its call
    // has been found. The argument is optional and is tested before it is read.
    for (auto& call : h.platformCalls(t0)) {
        promotionOff = promotionOff || call.method == "mainScreenFalse";
        screenName = screenName || (call.arg && *call.arg == "Lumirrow_Phase_7");
    }
    EXPECT_TRUE(promotionOff);
    EXPECT_TRUE(screenName);

    // The panel: mode 0 at z 101, the previous game below the gear, no next game; never seen.
    SettingPanel* panel = game->settingPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(phase_7Setting.lock().get(), panel);
    EXPECT_EQ(panel->layoutMode(), 0);
    EXPECT_EQ(panel->getLocalZOrder(), 101);
    ASSERT_TRUE(panel->previousButton() && panel->nextButton());
    // Compared with the gear's own position, not with fixed numbers, so the check still holds when
    // the panel's layout places the gear elsewhere.
    EXPECT_EQ(panel->previousButton()->getPosition(),
              eng::Vec2(panel->button(1)->getPositionX(), panel->button(1)->getPositionY() - 100));
    EXPECT_EQ(panel->nextButton()->getScaleX(), 0.0f);
    // Read at 1.0 s, before the panel moves. The comparison after 12 s therefore also shows that
    // the shift of 50 happens once and does not add up.
    const eng::Vec2 placedAt = panel->getPosition();
    for (double t : {0.5, 4.9, 6.0, 12.0}) {
        advanceTo(h, entered, t);
        EXPECT_FALSE(h.isOnScreen(panel->loadingBackground())) << "no loading screen at " << t << " s";
        EXPECT_FALSE(h.isOnScreen(panel->button(1))) << "no gear at " << t << " s";
    }
    EXPECT_EQ(panel->getPosition(), placedAt - eng::Vec2(0, 50)) << "moved down by 50 when the game starts";
}

// The tall phone in landscape: its own background, unscaled; the layer moved right by 44, the score
// moved back by 44 and the right-hand elements further right.
TEST(MatchingCardsWideDisplay, ShiftsTheLayerAndItsEdges) {
    // The display size has to be given when the harness is built, so this test makes its own and
    // does not use the fixture.
    harness::Harness h({.width = 1136, .height = 640});
    panel_test::StandInScreens screens;
    // The shifts below apply only with this flag set, so there is no point in going on without it.
    ASSERT_TRUE(isIphone5);
    Opened opened = openMatchingCards(h);
    Phase_7* game = opened.game;
    ASSERT_TRUE(game);
    h.advance(1.0);
    EXPECT_EQ(game->getPositionX(), 44);
    EXPECT_TRUE(h.findSprite("phase7_tempi-phone.png"));
    EXPECT_FALSE(h.findSprite("phase7_tempi-pad.png"));
    EXPECT_FLOAT_EQ(game->background->getScaleX(), 1.0f);
    // Factors from the 1024 x 768 design space to the real screen. They are read after the harness
    // has set up the display. The layer's own shift of 44 is not scaled by them.
    const float px = My_ScreenSize.width / 1024, py = My_ScreenSize.height / 768;
    // The score moves against the layer: 27 - 44 = -17 lies left of the layer's origin, and the
    // layer's x of 44 brings it back into view. The timer goes the other way, 760 + 44 = 804, on
    // top of the layer's shift.
    EXPECT_TRUE(at(game->scoreBoxes[0], {(27 - 44) * px, 739 * py}));
    EXPECT_TRUE(at(game->scoreCaption, {(212 - 44) * px, 739 * py}));
    EXPECT_TRUE(at(game->timerBoxes[0], {(760 + 44) * px, 739 * py}));
    EXPECT_TRUE(at(game->timerCaption, {(940 + 44) * px, 739 * py}));
    // 970 + 44 = 1014 of 1024 design units, on a layer that is itself 44 further right, would pass
    // the right edge. That is why these two are compared with a place pulled back inside and not
    // with at().
    EXPECT_TRUE(harness::pulledBackInside(game->homeButton(), {(970 + 44) * px, 564 * py}));
    EXPECT_TRUE(harness::pulledBackInside(game->helpButton(), {(970 + 44) * px, 664 * py}));
    EXPECT_TRUE(at(game->nextCaption, {game->nextButton->getContentSize().width / 2,
                                       game->nextButton->getContentSize().height / 2}))
        << "no lift of the NEXT caption on the tall phone";
    const eng::Vec2 panelAt = game->settingPanel()->getPosition();
    h.advance(4.5);
    // Here the panel also moves left by 44, which cancels the layer's shift; that part is
    // unscaled, while the drop of 50 is scaled by py.
    EXPECT_EQ(game->settingPanel()->getPosition(), panelAt - eng::Vec2(44, 50 * py));
    EXPECT_FALSE(h.isOnScreen(game->settingPanel()->button(1)));
}

// 1.5 s: twelve cards, face down in a fanned stack; 5.0 s: back key and effect volume; 5.5 s: the
// deal, back i leaving 0.1 i s later and arriving 0.2 s after that, one card sound each; 6.7 s:
// touches on and the instructions. The timer counts from 6.0 s.
TEST_F(MatchingCardsScene, DealsTheCardsAndStartsTheTimerOnTime) {
    open({}, kTypeOneDeal);
    // Looking one frame before the due time and again at it pins the event down to a single frame;
    // the same pattern is used for the back key at 5.0 s.
    advanceTo(h, entered, 1.5 - kFrame);
    EXPECT_EQ(game->backs[0], nullptr) << "no cards before 1.5 s";
    advanceTo(h, entered, 1.5);
    ASSERT_TRUE(game->backs[11]);
    EXPECT_EQ(game->cardDesign, 2);
    for (int i = 0; i < Phase_7::kCards; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(game->fronts[i]->getFileName(), "Phase7_Front_Card2.png");
        EXPECT_EQ(game->backs[i]->getFileName(), "phase7_Back_Card2.png");
        // The fronts lie in their final places from the start; only the backs begin in the stack
        // and travel.
        EXPECT_EQ(game->fronts[i]->getPosition(), Phase_7::cardPlace(i));
        EXPECT_EQ(game->backs[i]->getPosition(), eng::Vec2(770 + 5.0f * i, 228));
        // Back 0 has z 12 and back 11 has z 1, so the card dealt first lies on top, and even the
        // lowest back is above the fronts at 0.
        EXPECT_EQ(game->backs[i]->getLocalZOrder(), 12 - i);
        EXPECT_EQ(game->fronts[i]->getLocalZOrder(), 0);
        EXPECT_TRUE(faceDown(*game, i));
        EXPECT_EQ(game->frontWords[i]->getPosition(), eng::Vec2(89, 85));
        EXPECT_EQ(game->frontWords[i]->getColor(), (eng::Color3B{0, 0, 255}));
    }
    // Written out as numbers because the loop above only compares with cardPlace itself. The
    // spacing is uneven, 208, 209 and 210 across and 195 and 200 down, so one step size would not
    // reproduce it.
    const eng::Vec2 grid[] = {{200, 581}, {408, 581}, {617, 581}, {827, 581}, {200, 386}, {408, 386},
                              {617, 386}, {827, 386}, {200, 186}, {408, 186}, {617, 186}, {827, 186}};
    for (int i = 0; i < Phase_7::kCards; ++i) EXPECT_EQ(Phase_7::cardPlace(i), grid[i]);

    advanceTo(h, entered, 5.0 - kFrame);
    EXPECT_FALSE(game->isKeypadEnabled());
    const double dealt = entered + 5.5;
    advanceTo(h, entered, 5.0);
    EXPECT_TRUE(game->isKeypadEnabled());

    advanceTo(h, entered, 5.5);
    // Back i leaves at 0.1 i s and lies in its place 0.2 s later: watched frame by frame.
    double left[Phase_7::kCards], arrived[Phase_7::kCards];
    for (int i = 0; i < Phase_7::kCards; ++i) left[i] = arrived[i] = -1;
    // The last back leaves at 1.1 s and arrives at 1.3 s, so 1.5 s of frames covers the whole
    // deal.
    while (h.time() < dealt + 1.5) {
        h.frames(1);
        for (int i = 0; i < Phase_7::kCards; ++i) {
            if (left[i] < 0 && !(game->backs[i]->getPosition() == Phase_7::stackPlace(i))) left[i] = h.time() - dealt;
            if (arrived[i] < 0 && game->backs[i]->getPosition() == Phase_7::cardPlace(i)) arrived[i] = h.time() - dealt;
        }
    }
    for (int i = 0; i < Phase_7::kCards; ++i) {
        SCOPED_TRACE(i);
        // The first change of position shows one frame after the start of the move, hence the
        // added frame. Back 3, for example, is seen leaving just after 0.3 s and in place at 0.5
        // s.
        EXPECT_NEAR(left[i], 0.1 * i + kFrame, 1.5 * kFrame);
        EXPECT_NEAR(arrived[i], 0.1 * i + 0.2, 1.5 * kFrame);
    }
    std::vector<double> cardSounds;
    advanceTo(h, entered, 7.2);
    for (auto& e : h.eventsOf("effect", dealt))
        if (e.op == "play" && e.file == "card come in screen.mp3") cardSounds.push_back(e.t - dealt);
    ASSERT_EQ(cardSounds.size(), 12u);
    // The sounds run on their own step of 0.13 s, not the 0.1 s of the cards, and fall behind: the
    // twelfth comes at about 1.43 s, after the last back has landed.
    for (size_t k = 0; k < cardSounds.size(); ++k) EXPECT_NEAR(cardSounds[k], 0.13 * double(k) + kFrame, 2 * kFrame);
    auto instructions = firstPlay(h, Phase_7::kInstructions, entered);
    ASSERT_TRUE(instructions);
    EXPECT_NEAR(*instructions - entered, 6.7, 1.5 * kFrame);

    // The timer: 1 at 6.0 s, 2 at 7.0 s, shown as hundreds, tens and ones.
    EXPECT_EQ(game->seconds, 2);
    // Ticks at 6, 7, 8, 9, 10, 11 and 12 s make 7; the extra frame makes sure that the one due at
    // 12.0 s has run.
    advanceTo(h, entered, 12.0 + kFrame);
    EXPECT_EQ(game->seconds, 7);
    EXPECT_EQ(game->timerLabels[0]->getString(), "0");
    EXPECT_EQ(game->timerLabels[1]->getString(), "0");
    EXPECT_EQ(game->timerLabels[2]->getString(), "7");
}

TEST_F(MatchingCardsScene, TimerStopsAt998) {
    open();
    advanceTo(h, entered, 5.5);
    // Set at 5.5 s, before the first tick at 6.0 s. Five seconds later, at 10.5 s, five ticks have
    // run: 989 + 5 = 994. The next ten seconds would lead to 1004, but counting ends at 998 and
    // the schedule itself is removed.
    game->seconds = 989;  // as if the game had been left untouched for a quarter of an hour
    h.advance(5.0);
    EXPECT_EQ(game->seconds, 994);
    h.advance(10.0);
    EXPECT_EQ(game->seconds, 998);
    EXPECT_FALSE(game->isScheduled("TimeIncrement"));
    EXPECT_EQ(game->timerLabels[0]->getString(), "9");
    EXPECT_EQ(game->timerLabels[1]->getString(), "9");
    EXPECT_EQ(game->timerLabels[2]->getString(), "8");
}

// --- the words ----------------------------------------------------------------------------------------

// The scripted draw: cards 0..5 carry the six words in draw order, cards 6..11 the same words in
// the pair order.
TEST_F(MatchingCardsScene, CardsCarryTheDrawnWordsInDrawAndPairOrder) {
    open({.types = {1, 6}, .letterCase = 20},
         Deal{.words = {{{6, 12}, {1, 9}, {6, 92}, {1, 40}, {6, 3}, {1, 2}}}, .order = {2, 0, 5, 1, 4, 3}, .design = 3});
    advanceTo(h, entered, 1.5);
    // Cards 6 to 11 follow from order {2, 0, 5, 1, 4, 3}: card 6 takes words[2] = {6, 92}, card 7
    // takes words[0] = {6, 12}, card 8 takes words[5] = {1, 2}.
    const Word expected[12] = {{6, 12}, {1, 9}, {6, 92}, {1, 40}, {6, 3}, {1, 2},
                               {6, 92}, {6, 12}, {1, 2},  {1, 9},  {6, 3}, {1, 40}};
    for (int i = 0; i < Phase_7::kCards; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(game->cardType[i], expected[i].type);
        EXPECT_EQ(game->cardWord[i], expected[i].index);
        // Compared with the stored text directly, so with letter case 20 these words are expected
        // to appear unchanged.
        EXPECT_EQ(game->frontWords[i]->getString(), TeskMultiLanguageString(wordKey(expected[i].type, expected[i].index)));
        EXPECT_LE(game->frontWords[i]->getRenderedWidth(), 100.5f) << "fitted to the card";
    }
    EXPECT_EQ(game->drawCount, 6);
    EXPECT_EQ(opened.random->left(), 0u) << "the draw took exactly the scripted numbers";
    EXPECT_EQ(game->cardDesign, 3);
}

// On the first start only type 1 is on: six different words of type 1, none of them index 1, each
// on exactly two cards.
TEST_F(MatchingCardsScene, FirstStartDealsSixDifferentPairsWithoutIndexOne) {
    // No Deal is given, so the words are really drawn and the checks state what must hold for
    // whatever comes out.
    open({.types = {1}, .excluded = {{1, 2}, {1, 3}}});
    advanceTo(h, entered, 1.5);
    std::set<int> words;
    for (int i = 0; i < Phase_7::kPairs; ++i) {
        EXPECT_EQ(game->cardType[i], 1);
        // Index 1 is not among the exclusions passed in; the draw has to leave it out by its own
        // rule.
        EXPECT_NE(game->cardWord[i], 1);
        EXPECT_NE(game->cardWord[i], 2) << "excluded";
        EXPECT_NE(game->cardWord[i], 3) << "excluded";
        words.insert(game->cardWord[i]);
    }
    EXPECT_EQ(words.size(), 6u);
    for (int i = 0; i < Phase_7::kCards; ++i) {
        int copies = 0;
        // j also passes over i, so the count of 2 is the card itself and exactly one partner.
        for (int j = 0; j < Phase_7::kCards; ++j) copies += game->sameWord(i, j);
        EXPECT_EQ(copies, 2) << "card " << i;
    }
    // As a set, the order must hold every pair number from 0 to 5; a number dealt twice in place
    // of another would leave a gap.
    std::set<int> order(std::begin(game->pairOrder), std::end(game->pairOrder));
    EXPECT_EQ(order, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

// The draw is the active player's: the second player's switches and exclusions, never the first's.
// The re-draws keep the flags they read in lockTable at index * 5 + slot, up to word 92 of the nouns.
TEST_F(MatchingCardsScene, DrawsFromTheActivePlayersSelection) {
    // The first player: only type 1, which the draw must not use.
    yes_button_show[1 * 2 + 0] = 1;
    for (int t = 2; t <= 7; ++t) yes_button_show[t * 2 + 0] = 0;
    open({.types = {6}, .excluded = {{6, 2}, {6, 3}, {6, 4}, {6, 92}}, .slot = 1});
    EXPECT_EQ(yes_button_show[1 * 2 + 0], 1) << "the first player's switches are left alone";
    advanceTo(h, entered, 1.5);
    std::set<int> words;
    for (int i = 0; i < Phase_7::kCards; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(game->cardType[i], 6);
        // Exclusions at both ends, 2 to 4 and 92, together with the index 1 that is never dealt
        // leave 5 to 91.
        EXPECT_TRUE(game->cardWord[i] > 4 && game->cardWord[i] < 92) << game->cardWord[i];
        words.insert(game->cardWord[i]);
    }
    EXPECT_EQ(words.size(), 6u);
    // 92 * 5 + 1 = 461 is the second player's flag for word 92 and 460 the first player's. An
    // excluded word has 1, an allowed one such as word 5 has 0.
    EXPECT_EQ(game->lockTable[92 * 5 + 1], 1);
    EXPECT_EQ(game->lockTable[3 * 5 + 1], 1);
    EXPECT_EQ(game->lockTable[5 * 5 + 1], 0);
    EXPECT_EQ(game->lockTable[92 * 5 + 0], 0) << "nothing of the other player";
}

// The letter case applies in English; other languages show the words as stored and the popup's
// localised WELL and DONE labels instead of the two pictures.
class MatchingCardsWords : public ::testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(MatchingCardsWords, CardTextsFollowTheLanguageAndLetterCase) {
    const auto [language, letterCase] = GetParam();
    harness::Harness h({.language = language});
    panel_test::StandInScreens screens;
    Opened opened = openMatchingCards(h, {.types = {1}, .letterCase = letterCase},
                                      Deal{.words = {{{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}}}});
    Phase_7* game = opened.game;
    ASSERT_TRUE(game);
    advanceTo(h, opened.entered, 1.5);
    const bool english = LanguageID == 13;
    for (int i = 0; i < Phase_7::kCards; ++i) {
        // The word is read back from the card, so the check does not depend on the pair order,
        // which this deal leaves open.
        const std::string stored = TeskMultiLanguageString(wordKey(1, game->cardWord[i]));
        const std::string shown = english ? applyLetterCase(stored, letterCase) : stored;
        EXPECT_EQ(game->frontWords[i]->getString(), shown) << language << " card " << i;
    }
    // applyLetterCase gives the expected text above, so this looks at the letters themselves: case
    // 40 must leave no small a to z.
    if (english && letterCase == 40) {
        const std::string text = game->frontWords[0]->getString();
        EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; })) << text;
    }
    if (english) {
        EXPECT_TRUE(dynamic_cast<eng::Sprite*>(game->popupWell));
    } else {
        auto* well = dynamic_cast<eng::Label*>(game->popupWell);
        auto* done = dynamic_cast<eng::Label*>(game->popupDone);
        ASSERT_TRUE(well && done);
        EXPECT_EQ(well->getString(), TeskMultiLanguageString("WELL"));
        EXPECT_EQ(done->getString(), TeskMultiLanguageString("DONE"));
        // The labels have places and a z-order of their own: WELL at (315, 264) and z 10, where
        // the picture is at (244, 269) and z 0.
        EXPECT_TRUE(at(well, {315, 264}));
        EXPECT_TRUE(at(done, {504, 176}));
        EXPECT_EQ(well->getLocalZOrder(), 10);
        EXPECT_LE(well->getRenderedWidth(), 300.5f);
        EXPECT_FALSE(h.findSprite("GearWELL.png"));
    }
}

// German with 40 and French with 30 show that the letter case has no effect outside English.
INSTANTIATE_TEST_SUITE_P(LanguagesAndCases, MatchingCardsWords,
                         ::testing::Values(std::make_pair("en", 40), std::make_pair("en", 30), std::make_pair("en", 20),
                                           std::make_pair("de", 40), std::make_pair("fr", 30)));

// --- the ways out -----------------------------------------------------------------------------------

TEST_F(MatchingCardsScene, HomeButtonLeadsToTheGameSelectionAfterASecond) {
    open();
    advanceTo(h, entered, 7.5);
    // Half a frame past the present moment, so that sounds already logged now are left out and the
    // list holds only what the tap causes.
    const double t0 = h.time() + kFrame / 2;
    h.tap(game->homeButton());
    EXPECT_FALSE(game->isTouchEnabled());
    EXPECT_EQ(h.effectsPlayed(t0), (std::vector<std::string>{"tap button.mp3"}));
    EXPECT_FALSE(game->isScheduled("TimeIncrement")) << "everything of the game stops";
    // Two frames short of the second the game must still be there; the following 0.1 s carries the
    // clock past it and into the transition.
    h.advance(1.0 - 2 * kFrame);
    EXPECT_EQ(h.sceneName(), "Phase_7");
    h.advance(0.1);
    EXPECT_TRUE(eng::director().isInTransition());
    h.advance(1.0);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
}

TEST_F(MatchingCardsScene, BackKeyWorksFromTheGameStartOn) {
    open();
    advanceTo(h, entered, 4.5);
    h.back();
    h.advance(0.5);
    EXPECT_EQ(h.sceneName(), "Phase_7") << "no back key during the loading phase";
    // Well after 5.0 s, when the keypad is switched on. Unlike the home button, the key has no
    // second of waiting before the transition.
    advanceTo(h, entered, 8.0);
    h.back();
    EXPECT_TRUE(eng::director().isInTransition()) << "the fade begins at once";
    h.advance(1.1);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
}
