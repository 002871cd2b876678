/*
 * Plays the whole game as a learner would, through taps, drags and waits on a Harness. The
 * constructor boots the game with a made-up clock and walks to the game selection screen;
 * playDay() then sets the date and calls playGame() until the day's minutes are used up. The game
 * loops share a pattern: wait until the game accepts input, let decide() pick right or wrong and a
 * delay, act, and log() the answer. strength_ links them: heard() raises it, decide() reads it and
 * playDay() fades it overnight.
 */
#include "tests/support/simulated_child.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "games/FleshCard.hpp"
#include "games/GearView.hpp"
#include "games/Phase_3.hpp"
#include "games/Phase_4.hpp"
#include "games/phase1.hpp"
#include "menus/GameSceneFrame.hpp"
#include "menus/Level_Screen.hpp"
#include "menus/Main_Screen.hpp"
#include "menus/Player_Selection_View.hpp"
#include "progress/AdaptiveChoice.hpp"
#include "shell/Globals.hpp"
#include "words/WordSelection.hpp"

namespace harness {

namespace {
constexpr double kFrameSeconds = 1.0 / 60;
constexpr int kEnglish = 13;
}  // namespace

// Each simulated day is a date of its own; its time of day runs with the game from the moment
// the day began. Latencies are the game's own seconds.
struct SimulatedChild::Clock {
    int day = 0;
    double dayStartedAt = 0;  // game seconds

    // Reads the shared Clock rather than holding a date of its own, so a change of day shows at
    // once in a clock the game already has.
    class Face final : public progress::RecordClock {
    public:
        explicit Face(std::shared_ptr<Clock> c) : c_(std::move(c)) {}
        // A day begins at nine. With day 2 begun at game second 100, game second 130 gives 172800
        // + 32400 + 30 = 205230, which dayOf() floors back to 2.
        double now() override { return c_->day * 86400.0 + 9 * 3600.0 + (gameSeconds() - c_->dayStartedAt); }
        int dayOf(double at) override { return static_cast<int>(std::floor(at / 86400.0)); }
        // The clock can be read while no engine exists; it then stands at zero.
        double gameSeconds() override { return eng::Engine::exists() ? eng::director().getTotalTime() : 0.0; }

    private:
        std::shared_ptr<Clock> c_;
    };
};

// rng_ takes its seed from options_, not from the moved-from parameter, so the class must declare
// options_ before rng_.
SimulatedChild::SimulatedChild(ChildOptions options)
    : options_(std::move(options)), clock_(std::make_shared<Clock>()), rng_(options_.seed) {
    // The date is set before the Harness exists, so the game boots on the first day and not on day
    // 0.
    clock_->day = options_.firstDay;
    Options o;
    o.dataDir = options_.dataDir;
    o.seed = options_.seed;
    // The factory captures the shared pointer, not `this`, and can make further clocks on the same
    // state.
    auto clock = clock_;
    o.recordClock = [clock] { return std::make_unique<Clock::Face>(clock); };
    h_ = std::make_unique<Harness>(o);
    reachGameSelection();
}

SimulatedChild::~SimulatedChild() = default;

int SimulatedChild::day() const { return clock_->day; }

// Rounds to whole frames: 0.6 s is 36 frames. Zero or negative waits do nothing, so callers may
// pass a remainder such as `until - h.time()` unchecked.
void SimulatedChild::waitFrames(double seconds) {
    const int n = static_cast<int>(std::lround(seconds * 60));
    if (n > 0) h_->frames(n);
}

// Goes from the main screen by way of the player selection to Level_Screen. It gives up silently
// when a screen does not appear in time, so callers must look for Level_Screen themselves.
void SimulatedChild::reachGameSelection() {
    Harness& h = *h_;
    auto waitFor = [&](const std::string& scene, double limit) {
        for (double t = 0; t < limit; t += kFrameSeconds) {
            // The name alone is not enough: the wait also lasts until the transition has ended.
            if (h.sceneName() == scene && !eng::director().isInTransition()) return true;
            h.frames(1);
        }
        return false;
    };
    if (!waitFor("Main_Screen", 5)) return;
    if (!setUp_) {
        // The main screen has initialised the store; a grown-up has switched the word groups on
        // (the game selection screen reads them from the store) and chosen adaptive practice or not
        // in the parents' area.
        auto& store = eng::store();
        // All seven switches are cleared first, so only the chosen groups stay on. The count below
        // is the length of options_.types, which therefore must not name a group twice.
        for (int t = 1; t <= 7; ++t) store.setIntegerForKey(typeSwitchKey(t, 0), 0);
        for (int t : options_.types) store.setIntegerForKey(typeSwitchKey(t, 0), 1);
        store.setIntegerForKey(switchCountKey(0), static_cast<int>(options_.types.size()));
        store.flush();
        progress::setAdaptivePractice(0, options_.adaptive);
        setUp_ = true;
    }
    h.advance(2.5);
    if (auto* main = h.find<Main_Screen>()) h.tap(main->playButton);
    if (!waitFor("Player_Selection_View", 5)) return;
    h.advance(5.5);  // past its loading panel
    if (auto* players = h.find<Player_Selection_View>()) h.tap(players->character(1));
    waitFor("Level_Screen", 5);
}

// Plays one day's budget: 10 minutes give 600 s, reduced only by time spent in games, not in
// menus. The day ends with a second or less left, after 200 games, or when a game cannot be
// opened.
void SimulatedChild::playDay() {
    if (daysPlayed_ > 0) {
        // What was learned fades a little overnight.
        for (auto& [w, s] : strength_) s *= options_.model.keptOvernight;
    }
    // Day and start time change together, with no frame between them; otherwise the clock would
    // show the new date with the old day's elapsed time.
    clock_->day = options_.firstDay + daysPlayed_;
    clock_->dayStartedAt = h_->time();
    if (h_->sceneName() != "Level_Screen") reachGameSelection();
    double left = options_.minutesPerDay * 60;
    int tries = 0;
    while (left > 1 && tries++ < 200) {
        // nextGame_ carries on across days, so a new day takes up the rotation where the last one
        // stopped. options_.games must not be empty, as its size is the divisor.
        const int game = options_.games[nextGame_++ % options_.games.size()];
        const double before = secondsInGames_;
        if (!playGame(game, left)) break;
        left -= secondsInGames_ - before;
    }
    ++daysPlayed_;
}

// Opens one game, plays it for at most secondsLeft and returns to the selection. False means that
// the selection or the game did not appear; nothing is added to secondsInGames_ then.
bool SimulatedChild::playGame(int number, double secondsLeft) {
    Harness& h = *h_;
    auto* level = h.find<Level_Screen>();
    if (!level) {
        reachGameSelection();
        level = h.find<Level_Screen>();
        if (!level) return false;
    }
    h.advance(8.5);  // the icons have risen
    eng::Sprite* icon = level->gameIcon(number);
    // The time in a game runs from the tap on its icon (the game enters as its fade begins) to
    // the game selection screen showing again, as the record's play session does.
    const double start = h.time();
    h.tap(eng::Vec2(icon->getPositionX(), icon->getPositionY() + 20));
    h.advance(1.2);  // the fade into the game
    auto* frame = h.find<GameSceneFrame>();
    if (!frame) return false;
    h.events().clear();  // the log is read for this game only; it would grow over the days
    const double until = start + secondsLeft;
    ++gamesPlayed_[eng::nodeClassName(*frame)];
    // Lets noteKnown() count the running game before its time is added to secondsInGames_.
    gameStartedAt_ = start;
    switch (number) {
        case 1: playGears(until); break;
        case 2: playListenAndTap(until); break;
        case 3: playBingo(until); break;
        case 4: playSpeakers(until); break;
        case 6: playFlashCards(until); break;
        // Games without a loop of their own just run for 20 s, or for what is left of the day if
        // that is less.
        default: waitFrames(std::min(20.0, until - h.time())); break;
    }
    leaveGame();
    secondsInGames_ += h.time() - start;
    // The time is now part of secondsInGames_; a start time left standing would count it twice.
    gameStartedAt_ = -1;
    return true;
}

// Tries the home button, then the back key, with up to 4 s for each. Failure is not reported; the
// next playGame() finds no Level_Screen and tries to reach it again.
void SimulatedChild::leaveGame() {
    Harness& h = *h_;
    auto levelShown = [&](double limit) {
        for (double t = 0; t < limit; t += kFrameSeconds) {
            if (h.sceneName() == "Level_Screen" && !eng::director().isInTransition()) return true;
            h.frames(1);
        }
        return false;
    };
    if (auto* frame = h.find<GameSceneFrame>()) h.tap(frame->homeButton());
    if (levelShown(4)) return;
    h.back();  // the back key leads there as well when the home button is covered
    levelShown(4);
}

std::pair<bool, double> SimulatedChild::decide(Word w, bool firstTry) {
    const ChildModel& m = options_.model;
    const double s = strength_[{w.type, w.index}];
    // The chance climbs from firstChance towards bestChance as strength grows. With 0.4, 0.9 and 5
    // exposures to learn, strength 0 gives 0.4 and strength 5 gives 0.9 - 0.5 × 0.37, about 0.72.
    // A word not met before enters strength_ at 0.
    double chance = m.bestChance - (m.bestChance - m.firstChance) * std::exp(-s / m.exposuresToLearn);
    if (!firstTry) chance = std::max(chance, 0.7);  // another try after a miss: fewer choices left
    std::uniform_real_distribution<double> unit(0, 1);
    if (unit(rng_) < chance) return {true, 0.6 + 1.1 * unit(rng_)};              // quick and right
    // slowShare divides what the first draw left over, so it adds to the right answers: chance 0.6
    // and slowShare 0.5 make 60% quick, 20% slow and 20% wrong.
    if (unit(rng_) < m.slowShare) return {true, 2.3 + 1.2 * unit(rng_)};         // right, but slow
    return {false, 0.8 + 1.5 * unit(rng_)};                                      // wrong
}

void SimulatedChild::heard(Word w, double weight) { strength_[{w.type, w.index}] += weight; }

// Searches backwards for the latest time the word was asked, or -1 if it was not. playGame()
// empties the event log, so an asking from an earlier game is not found.
double SimulatedChild::askedAt(const std::string& game, Word w) const {
    const auto& all = h_->events().all();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->kind == "learn" && it->op == "asked" && it->game == game && it->wordType == w.type &&
            it->wordIndex == w.index)
            return it->t;
    return -1;
}

// Stores the answer and then checks for newly known words. A negative askedTime gives latency -1;
// a negative answeredAt means now. Asked at 12.0 and answered at 13.5 gives 1.5.
void SimulatedChild::log(const std::string& game, Word w, bool right, bool first, double askedTime, double answeredAt) {
    ChildAnswer a;
    a.day = clock_->day;
    a.game = game;
    a.asked = w;
    a.right = right;
    a.first = first;
    // The tap reaches the game in the frame that follows it.
    a.latency = askedTime < 0 ? -1 : (answeredAt >= 0 ? answeredAt : h_->time()) - askedTime;
    answers_.push_back(a);
    noteKnown();
}

void SimulatedChild::noteKnown() {
    const int known = knownNow();
    // With 540 s in finished games and the current one begun 60 s ago, this is 10 minutes.
    const double minutes = (secondsInGames_ + (gameStartedAt_ >= 0 ? h_->time() - gameStartedAt_ : 0)) / 60;
    // Fills the counts that were skipped: a jump from 2 to 4 known words gives 3 and 4 the same
    // minutes. A count already reached keeps its first time, even if words are forgotten later.
    for (int n = 1; n <= known; ++n)
        if (!minutesToKnown_.count(n)) minutesToKnown_[n] = minutes;
}

int SimulatedChild::knownNow() const {
    auto* r = progress::learningRecord();
    return r ? r->mastery(0).knownCount(kEnglish) : 0;
}

std::optional<double> SimulatedChild::minutesToKnown(int n) const {
    auto it = minutesToKnown_.find(n);
    if (it == minutesToKnown_.end()) return std::nullopt;
    return it->second;
}

// --- the games ----------------------------------------------------------------------------------

void SimulatedChild::playListenAndTap(double until) {
    Harness& h = *h_;
    auto* game = h.find<phase1>();
    if (!game) return;
    Word current{};
    int tries = 0;
    while (h.time() < until && game->totalRight < phase1::kWordsPerGame) {
        // A question can be answered once touch is on, a word has been asked and the panel of the
        // right door has the opacity kDoorOpen; until then the loop passes single frames.
        bool open = game->isTouchEnabled() && game->wordAsked && game->rightWord != 0;
        for (int door = 1; door <= phase1::kDoors && open; ++door)
            if (game->doorInLevel(door) && door == game->rightDoor && game->doorPanels[door - 1]->getOpacity() != phase1::kDoorOpen)
                open = false;
        if (!open) {
            h.frames(1);
            continue;
        }
        const Word w{RandomWord_type, game->rightWord};
        // A new question is recognised by its word. Further taps on the same word count as later
        // tries and do not add to its strength.
        if (!(w == current)) {
            current = w;
            tries = 0;
            heard(w);
        }
        auto [right, wait] = decide(w, tries == 0);
        waitFrames(wait);
        // The game ran on during the wait, so its state is checked again. If the door is no longer
        // open, the tap is dropped and a new decision made.
        if (!game->isTouchEnabled() || game->doorPanels[game->rightDoor - 1]->getOpacity() != phase1::kDoorOpen) continue;
        int door = right ? game->rightDoor : 0;
        if (!right) {
            std::vector<int> wrong;
            for (int d = 1; d <= phase1::kDoors; ++d)
                if (d != game->rightDoor && game->doorInLevel(d) && game->doorPanels[d - 1]->getOpacity() == phase1::kDoorOpen)
                    wrong.push_back(d);
            // With no wrong door left to tap, the answer becomes a right one, and is logged as
            // such.
            if (wrong.empty()) {
                right = true;
                door = game->rightDoor;
            } else {
                door = wrong[rng_() % wrong.size()];
            }
        }
        h.tap(game->doorPanels[door - 1]);
        log("phase1", w, right, tries == 0, askedAt("phase1", w));
        ++tries;
        waitFrames(0.3);
    }
}

void SimulatedChild::playBingo(double until) {
    Harness& h = *h_;
    auto* game = h.find<Phase_3>();
    if (!game) return;
    double asking = -1;
    int tries = 0;
    while (h.time() < until && !game->bingo) {
        if (!game->wordPending || game->touchLock || game->cellCheckRunning || !game->isTouchEnabled()) {
            h.frames(1);
            continue;
        }
        const int sr = game->spokenRow, sc = game->spokenColumn;
        const Word w{game->cellType[sr][sc], game->cellIndex[sr][sc]};
        const double at = askedAt("Phase_3", w);
        // Here the time of asking marks a new question, so the same word asked again later is
        // heard again and starts with a first try.
        if (at != asking) {
            asking = at;
            tries = 0;
            heard(w);
        }
        auto [right, wait] = decide(w, tries == 0);
        waitFrames(wait);
        if (!game->wordPending || game->touchLock || game->cellCheckRunning) continue;
        eng::Sprite* cell = game->cells[sr][sc];
        if (!right) {
            // A wrong cell must hold a different word: cells with the same type and index as the
            // spoken one are left out, as are those with index 0.
            std::vector<eng::Sprite*> others;
            for (int r = 0; r < Phase_3::kRows; ++r)
                for (int c = 0; c < Phase_3::kColumns; ++c)
                    if (game->cellIndex[r][c] != 0 && !(game->cellType[r][c] == w.type && game->cellIndex[r][c] == w.index))
                        others.push_back(game->cells[r][c]);
            if (others.empty()) right = true;
            else cell = others[rng_() % others.size()];
        }
        h.tap(cell);
        log("Phase_3", w, right, tries == 0, asking);
        ++tries;
        waitFrames(0.3);
    }
}

void SimulatedChild::playSpeakers(double until) {
    Harness& h = *h_;
    auto* game = h.find<Phase_4>();
    if (!game) return;
    while (h.time() < until) {
        // Speakers with a voice other than 0 are still to be matched; the game is finished when
        // none remain.
        std::vector<int> waiting;
        for (int s = 0; s < Phase_4::kColumns; ++s)
            if (game->SpeakerVoice[s] != 0) waiting.push_back(s);
        if (waiting.empty()) break;
        if (!game->speakersReady || game->checking || game->speakerCooldown || !game->isTouchEnabled()) {
            h.frames(1);
            continue;
        }
        const int s = waiting[rng_() % waiting.size()];
        const Word w{game->Arrayrandom[s], game->SpeakerVoice[s]};
        h.tap(game->speakers[s]);
        // The tap may not have chosen the speaker; then nothing counts as heard and the loop picks
        // again.
        if (!game->speakerChosen) continue;
        heard(w);
        const double at = askedAt("Phase_4", w);
        auto [right, wait] = decide(w, true);
        // One frame less than decided: a wait of 0.6 s runs 35 frames, not 36.
        waitFrames(wait - kFrameSeconds);
        // windowOrder ties a pending window to its speaker: `window` becomes the match for s,
        // `other` the last pending window that is not. A wrong answer needs such an `other`;
        // without one the right window is tapped.
        int window = -1, other = -1;
        for (int i = 0; i < Phase_4::kColumns; ++i) {
            if (game->windowPending[i] == 0) continue;
            if (game->windowOrder[i] == s) window = i;
            else other = i;
        }
        if (!right && other >= 0) window = other;
        else right = true;
        if (window < 0) break;
        h.tap(game->windowBacks[window]);
        log("Phase_4", w, right, true, at);
        waitFrames(1.6);
    }
}

void SimulatedChild::playGears(double until) {
    Harness& h = *h_;
    auto* game = h.find<GearView>();
    if (!game) return;
    // Drags a gear to a point and lets go; returns the game time of the frame in which a gear
    // landed on a speaker (the game judges it there, before the finger lifts), else of the release.
    auto dragTo = [&](int gear, eng::Vec2 to) {
        const eng::Vec2 from = Harness::centerOf(game->wordGears[gear]);
        const int placedBefore = game->placed;
        double landed = -1;
        h.touchDown(from);
        h.frames(1);
        // Six equal steps, one per frame, so the gear passes over the points in between; with the
        // frames for down and up a drag takes eight.
        for (int i = 1; i <= 6; ++i) {
            h.touchMove(from + (to - from) * (float(i) / 6));
            h.frames(1);
            if (landed < 0 && game->placed != placedBefore) landed = h.time();
        }
        h.touchUp(to);
        h.frames(1);
        return landed >= 0 ? landed : h.time();
    };
    while (h.time() < until && game->placed < GearView::kSlots) {
        if (game->dragState != GearView::kDragFree || game->plusFive->getNumberOfRunningActions() != 0 ||
            !game->isTouchEnabled()) {
            h.frames(1);
            continue;
        }
        std::vector<int> open;
        // A slot is open while its big gear is hidden.
        for (int k = 0; k < GearView::kSlots; ++k)
            if (!game->bigGears[k]->isVisible()) open.push_back(k);
        if (open.empty()) break;
        const int k = open[rng_() % open.size()];
        if (game->speakers[k]->getNumberOfRunningActions() != 0) {
            h.frames(1);
            continue;
        }
        const Word w = game->slots.word(k);
        h.tap(game->speakers[k]);
        heard(w);
        const double at = askedAt("GearView", w);
        auto [right, wait] = decide(w, true);
        // The eight frames of the drag come off the wait: 0.6 s leaves 28 frames before the finger
        // goes down.
        waitFrames(wait - 8 * kFrameSeconds);
        int gear = k;
        if (!right) {
            std::vector<int> others;
            for (int j : open)
                if (j != k) others.push_back(j);
            if (others.empty()) right = true;
            else gear = others[rng_() % others.size()];
        }
        // Remembers which slots were filled, so that those filled by this drag can be told apart
        // afterwards.
        std::vector<bool> before;
        for (auto* g : game->bigGears) before.push_back(g->isVisible());
        const eng::Vec2 over = Harness::centerOf(game->speakers[k]) - eng::Vec2(0, GearView::kDragLift);
        const double answeredAt = dragTo(gear, over);
        const bool placedK = game->bigGears[k]->isVisible() && !before[static_cast<size_t>(k)];
        if (right) {
            // Logs what the game showed, not what was intended: a right gear that did not land
            // counts as a miss.
            log("GearView", w, placedK, true, at, answeredAt);
        } else {
            // A wrong gear passing over its own speaker on the way there fits it: an answer to a
            // word that was not asked; the record has it too.
            bool strayed = false;
            for (int j = 0; j < GearView::kSlots; ++j)
                if (j != k && game->bigGears[j]->isVisible() && !before[static_cast<size_t>(j)]) {
                    // This word was not asked, so there is no asking time and the latency becomes
                    // -1.
                    log("GearView", game->slots.word(j), true, false, -1);
                    strayed = true;
                }
            if (!strayed) log("GearView", w, false, true, at);
        }
        waitFrames(0.3);
    }
}

// Turns up to eight cards at 2.5 s each, starting one only if it fits before `until`. There is
// nothing to answer, so log() is not called; the words just gain strength, at half the weight.
void SimulatedChild::playFlashCards(double until) {
    Harness& h = *h_;
    auto* game = h.find<FleshCard>();
    if (!game) return;
    waitFrames(std::min(11.0, until - h.time()));  // the introduction
    for (int card = 0; card < 8 && h.time() + 2.5 < until; ++card) {
        h.tap(game->nextButton);
        waitFrames(1.5);
        heard({game->wordType, game->wordIndex}, 0.5);
        waitFrames(1.0);
    }
}

}  // namespace harness
