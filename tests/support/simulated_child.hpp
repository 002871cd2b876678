// A simulated child: a seeded bot that plays the games headless through the real screens — the
// main screen's play button, a character on the player selection, a game icon, then taps and drags
// in design coordinates — day after simulated day. It answers each word right with a chance that
// grows with how often it has heard the word (and fades a little from one day to the next, the way
// a young reader forgets), quickly when it is sure, slowly or wrongly when it is not.
//
// It keeps its own log of every answer it gave, so a test can hold the learning record against it.
// The record's clock is faked: each simulated day is its own date, its time of day runs with the
// game.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "progress/Recorder.hpp"
#include "tests/support/harness.hpp"
#include "words/WordCatalogue.hpp"

namespace harness {

struct ChildModel {
    double firstChance = 0.15;   // chance of a quick right answer to a word never heard
    double bestChance = 0.97;    // the most it reaches
    double exposuresToLearn = 3;  // the chance closes (1 - 1/e) of the gap every this many hearings
    double keptOvernight = 0.85;  // of what was learned of a word, this much is there the next day
    double slowShare = 0.4;      // of the answers that are not quick and right: right, but slow
};

struct ChildOptions {
    uint32_t seed = 1;
    std::string dataDir;           // empty: a fresh temporary folder
    int firstDay = 20000;          // the first day's date (days since 1970)
    double minutesPerDay = 10;     // in the games
    std::vector<int> games{2, 3, 4, 1, 6};  // game numbers, played in turn
    std::vector<int> types{1, 2, 3};        // word groups switched on
    bool adaptive = false;
    ChildModel model;
};

// One answer the child gave.
struct ChildAnswer {
    int day = 0;
    std::string game;
    Word asked;
    bool right = false;
    bool first = false;    // the first answer to this asking
    double latency = 0;    // seconds from the asking (as the game's clock measured it)
};

class SimulatedChild {
public:
    explicit SimulatedChild(ChildOptions options);
    ~SimulatedChild();

    // Plays one day: from the game selection screen through the games in turn until the day's
    // minutes are used up, then back to the game selection screen. The next call is the next day.
    void playDay();
    void playDays(int days) {
        for (int d = 0; d < days; ++d) playDay();
    }

    Harness& harness() { return *h_; }
    const std::vector<ChildAnswer>& answers() const { return answers_; }
    int day() const;  // the date of the day being (or last) played
    int daysPlayed() const { return daysPlayed_; }
    double minutesPlayed() const { return secondsInGames_ / 60; }
    // Minutes in the games when the record first held `n` known words (English), if it did.
    std::optional<double> minutesToKnown(int n) const;
    int knownNow() const;
    const std::string& dataDir() const { return h_->dataDir(); }
    // Games entered, by class name.
    const std::map<std::string, int>& gamesPlayed() const { return gamesPlayed_; }

private:
    struct Clock;
    void reachGameSelection();
    bool playGame(int number, double secondsLeft);
    void leaveGame();
    // The child's answer to an asking of `w`: {right, seconds to wait before answering}.
    std::pair<bool, double> decide(Word w, bool firstTry);
    void heard(Word w, double weight = 1);
    // `answeredAt`: game seconds of the answer when it was not the frame just run.
    void log(const std::string& game, Word w, bool right, bool first, double askedAt, double answeredAt = -1);
    double askedAt(const std::string& game, Word w) const;
    void noteKnown();
    void waitFrames(double seconds);

    void playListenAndTap(double until);
    void playBingo(double until);
    void playSpeakers(double until);
    void playGears(double until);
    void playFlashCards(double until);

    ChildOptions options_;
    std::shared_ptr<Clock> clock_;
    std::unique_ptr<Harness> h_;
    std::mt19937 rng_;
    std::map<std::pair<int, int>, double> strength_;  // what the child has of each word
    std::vector<ChildAnswer> answers_;
    std::map<std::string, int> gamesPlayed_;
    std::map<int, double> minutesToKnown_;
    int daysPlayed_ = 0;
    double secondsInGames_ = 0;
    size_t nextGame_ = 0;
    double gameStartedAt_ = -1;
    bool setUp_ = false;  // game seconds when the game being played began
};

}  // namespace harness
