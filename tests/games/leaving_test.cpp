// Leaving a game by its own home button or the back key: nothing of the game goes on. Every timer
// and action of every node of the game's scene stops (the ships' and doors' sounds are actions of
// child nodes), so the only sound after the tap is the button's own, and the game selection screen
// (a silent stand-in here) appears in silence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/GameSceneFrame.hpp"
#include "shell/Globals.hpp"
#include "games/Screens.hpp"
#include "shell/ScreenDirectory.hpp"
#include "tests/games/gearview_support.hpp"
#include "tests/games/phase1_support.hpp"
#include "tests/support/game_helpers.hpp"

namespace {

using harness::Harness;

// The game selection screen replaced by a silent stand-in; the real one comes back afterwards.
class SilentGameSelection {
public:
    SilentGameSelection() {
        registerScreen(ScreenId::Level_Screen, [] { return harness::standInScene("Level_Screen"); });
    }
    ~SilentGameSelection() {
        registerScreen(ScreenId::Level_Screen, {});
        registerLumirrowScreens();
    }
};

// Nodes of a tree that still have a timer or a running action, by class name.
void busyNodes(eng::Node& node, std::vector<std::string>& out) {
    if (node.getNumberOfRunningActions() > 0) out.push_back(typeid(node).name());
    for (auto& child : node.getChildren()) busyNodes(*child, out);
}

// Leaves the game by its home button (or the back key) and checks that nothing of it goes on: no
// node of its scene runs an action, and nothing but the button's own sound plays until the game
// selection screen is in. A game whose touches are off for a moment (a word being spoken) takes
// the tap a little later: the tap is repeated until the button answers.
void leaveAndListen(Harness& h, GameSceneFrame& game, eng::Scene& scene, bool backKey) {
    double left = h.time() + Harness::kFrame / 2;
    if (backKey) {
        h.back();
    } else {
        for (int tries = 0; tries < 200; ++tries) {
            left = h.time() + Harness::kFrame / 2;
            h.tap(game.homeButton());
            h.frames(1);
            if (harness::count(h.effectsPlayed(left), "tap button.mp3") > 0) break;
            h.advance(0.1);
        }
    }
    h.frames(2);
    std::vector<std::string> busy;
    busyNodes(scene, busy);
    EXPECT_TRUE(busy.empty()) << busy.size() << " nodes still run actions, the first a " << busy.front();
    h.advance(4.0);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
    const std::vector<std::string> button =
        backKey ? std::vector<std::string>{} : std::vector<std::string>{"tap button.mp3"};
    EXPECT_EQ(h.effectsPlayed(left), button);
}

struct Leaving {
    int game;         // Selected_Level
    double at;        // seconds after the game's scene entered
    bool backKey;     // the back key instead of the home button
};

TEST(LeavingAGame, NothingOfTheGamePlaysAfterItsHomeButtonOrTheBackKey) {
    // Moments inside each game's opening: the flash cards' ships and aliens (their sounds are
    // actions of the ships and shadows), the dog-food machine's buttons, and the loading phase,
    // the first turn and the second of every game. The back key works from 5.0 s on.
    std::vector<Leaving> cases;
    for (int game = 1; game <= 7; ++game)
        for (double at : {2.0, 6.5, 9.5, 12.0, 14.0, 16.0}) cases.push_back({game, at, false});
    for (int game = 1; game <= 7; ++game) cases.push_back({game, 6.5, true});

    for (const auto& c : cases) {
        SCOPED_TRACE("game " + std::to_string(c.game) + " left at " + std::to_string(c.at) + " s" +
                     (c.backKey ? " by the back key" : " by its home button"));
        Harness h;
        SilentGameSelection standIn;
        h.advance(1.0);
        harness::switchOnWordTypes(0, {1, 2});
        Selected_Level = c.game;
        auto scene = makeGameScreen(c.game);
        auto* game = harness::enterGame<GameSceneFrame>(h, scene);
        ASSERT_TRUE(game);
        const double entered = h.time();
        harness::advanceTo(h, entered, c.at);
        ASSERT_EQ(h.sceneName(), scene->sceneName());

        leaveAndListen(h, *game, *scene, c.backKey);
    }
}

// Leaving right after a right answer, while its reward still runs: the gears' burst and spin
// ("particle 1.mp3" 1.45 s after the drop) and listen and tap's doors closing and opening again.
TEST(LeavingAGame, NothingOfARightAnswerPlaysOnAfterTheHomeButton) {
    {
        SCOPED_TRACE("gears");
        Harness h;
        SilentGameSelection standIn;
        GearView* game = gearview_test::openGears(h);
        ASSERT_TRUE(game);
        const double entered = h.time();
        gearview_test::drawWordsWith(h, entered, gearview_test::typeOneWords(gearview_test::kWords));
        harness::advanceTo(h, entered, 12.6);
        ASSERT_TRUE(gearview_test::waitForFreeDrag(h, *game));
        const double dropped = h.time();
        gearview_test::placeGear(h, *game, 0);
        ASSERT_EQ(harness::count(h.effectsPlayed(dropped), "particle 1.mp3"), 0) << "not yet";
        leaveAndListen(h, *game, *game->getScene(), false);
    }
    {
        SCOPED_TRACE("listen and tap");
        Harness h;
        SilentGameSelection standIn;
        phase1* game = phase1_test::openListenAndTap(h);
        ASSERT_TRUE(game);
        harness::advanceTo(h, h.time() - Harness::kFrame, 10.9);  // the first doors take taps
        ASSERT_TRUE(phase1_test::waitForDoors(h, *game));
        ASSERT_NE(phase1_test::tapSpokenWord(h, *game), 0);
        h.frames(1);
        leaveAndListen(h, *game, *game->getScene(), false);
    }
}

}  // namespace
