/*
 * Picks a random recording, turns it into a file name for the language and plays it. The file
 * functions wrap the index into a table and put the language number into the name; the English
 * full sets hold finished names and skip that step. ShortVoice adds a flag that refuses requests
 * until a timer on the host sets it back, while the two full functions play on each call.
 */
#include "effects/VoiceFeedback.hpp"

#include <array>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "shell/Globals.hpp"
#include "shell/Languages.hpp"

namespace {

constexpr std::array<const char*, kShortVoiceFiles> kShortPraise = {"AMAZING_%d.mp3", "CORRECT_%d.mp3",
                                                                     "EXCELLENT_%d.mp3"};
constexpr std::array<const char*, kShortVoiceFiles> kShortCorrection = {"a_aw_%d.mp3", "incorrect_%d.mp3",
                                                                         "no_%d.mp3"};
// COOL.mp3 stands here twice, so a random draw gives it 2 times in 10; AMAZING_%d.mp3 is doubled
// in the same way in the next table.
constexpr std::array<const char*, kFullPraiseFiles> kFullPraiseEnglish = {
    "AMAZING .mp3", "COOL.mp3",      "CORRECT .mp3",  "LOVELY .mp3",  "COOL.mp3",
    "SMART .mp3",   "SUPERB .mp3",   "VERY NICE.mp3", "TOO GOOD .mp3", "KEEP IT UP .mp3"};
constexpr std::array<const char*, kFullPraiseFiles> kFullPraiseOther = {
    "AMAZING_%d.mp3",   "AMAZING_%d.mp3", "CONGRATULATION_%d.mp3", "CORRECT_%d.mp3",   "EXCELLENT_%d.mp3",
    "FANTASTIC_%d.mp3", "GOOD_1_%d.mp3",  "GOOD_JOB_%d.mp3",       "GOOD_WORK_%d.mp3", "intelligent_%d.mp3"};
constexpr std::array<const char*, kFullCorrectionFiles> kFullCorrectionEnglish = {
    "A AW.mp3", "BETTER LUCK.mp3", "INCORRECT .mp3", "NO.mp3", "TRY AGAIN .mp3"};
constexpr std::array<const char*, kFullCorrectionFiles> kFullCorrectionOther = {
    "aw_that_not_right_%d.mp3", "aw_that_wrong_%d.mp3", "incorrect_%d.mp3", "no_%d.mp3", "oops_%d.mp3"};

template <size_t N>
const char* entry(const std::array<const char*, N>& set, int index) {
    int n = static_cast<int>(N);
    // In C++ the remainder of a negative index is not positive, so n is added and the remainder
    // taken again. With n = 3, index -1 goes through -1 and 2 to 2, and index 4 through 1 and 4 to
    // 1.
    return set[static_cast<size_t>(((index % n) + n) % n)];
}

std::string withLanguage(const char* format, int language) {
    // The formats are fixed literals of the tables above, each with one %d.
    std::string f(format);
    size_t at = f.find("%d");
    if (at == std::string::npos) return f;
    // CORRECT_%d.mp3 with 13 becomes CORRECT_13.mp3; the + 2 steps over the two characters of %d.
    return f.substr(0, at) + std::to_string(language) + f.substr(at + 2);
}

// n must be above 0, since it is the divisor.
int randomIndex(int n) { return static_cast<int>(eng::random32() % static_cast<uint32_t>(n)); }

}  // namespace

std::string shortPraiseFile(int index, int language) { return withLanguage(entry(kShortPraise, index), language); }

std::string shortCorrectionFile(int index, int language) {
    return withLanguage(entry(kShortCorrection, index), language);
}

std::string fullPraiseFile(int index, int language) {
    if (language == kEnglish) return entry(kFullPraiseEnglish, index);
    return withLanguage(entry(kFullPraiseOther, index), language);
}

std::string fullCorrectionFile(int index, int language) {
    if (language == kEnglish) return entry(kFullCorrectionEnglish, index);
    return withLanguage(entry(kFullCorrectionOther, index), language);
}

ShortVoice ShortVoice::listenAndTap() { return ShortVoice(2.6f, 2.6f, false); }

ShortVoice ShortVoice::buildTheWord() { return ShortVoice(1.6f, 1.6f, true); }

ShortVoice::ShortVoice(float praiseRearm, float correctionRearm, bool englishFiles)
    : praiseRearm_(praiseRearm), correctionRearm_(correctionRearm), englishFiles_(englishFiles) {}

bool ShortVoice::praise(eng::Node& host) { return play(host, shortPraiseFile, praiseRearm_); }

bool ShortVoice::correction(eng::Node& host) { return play(host, shortCorrectionFile, correctionRearm_); }

bool ShortVoice::play(eng::Node& host, std::string (*file)(int, int), float rearm) {
    // A refused request is dropped, not queued, and leaves the pending re-arm as it is.
    if (state_->soundFlag != 1) return false;
    state_->soundFlag = 0;
    // The lambda holds its own share of the state, so it may fire after the ShortVoice is gone.
    // Copies of a ShortVoice share the one flag for the same reason.
    host.scheduleOnce(kRearmTimer, [state = state_](float) { state->soundFlag = 1; }, rearm);
    int index = randomIndex(kShortVoiceFiles);
    state_->voiceId = eng::audio().playEffect(file(index, englishFiles_ ? kEnglish : LanguageID), false);
    return true;
}

uint32_t playFullPraise() {
    return eng::audio().playEffect(fullPraiseFile(randomIndex(kFullPraiseFiles), LanguageID), false);
}

uint32_t playFullCorrection() {
    return eng::audio().playEffect(fullCorrectionFile(randomIndex(kFullCorrectionFiles), LanguageID), false);
}

void playFullPraiseThenTouchStart(eng::Node& host, std::function<void()> touchStart) {
    playFullPraise();
    // An empty touchStart is accepted: the timer is still set and then does nothing.
    host.scheduleOnce("touchStart", [touchStart = std::move(touchStart)](float) {
        if (touchStart) touchStart();
    }, 0.5f);
}
