// Praise and correction voices. Two families:
//
// Short family (phase1, phase5): one of three files, guarded by the game's sound flag so that voices
// do not pile up. A voice plays only while the flag is 1; playing sets it to 0 and schedules
// `sound_flag_method` on the game layer, which sets it back to 1 after the re-arm delay. The game
// may set the flag back to 1 itself at any time (a new word, a right tap).
//   phase1  appreciation, wrong_appreciation   files with LanguageID   re-armed 2.6 s after either
//   phase5  appreciation                       always the language-13 files re-armed 1.6 s after a praise
//
// Full family (GearView, Phase_3, Phase_7): one of ten praise or five correction files, with a set
// of plain English recordings for language 13; no guard, the effect id is not kept.
//   GearView  GoodAppriciation    praise; 0.5 s after the voice starts it schedules `touchStart`
//   Phase_3   RightAppriciation   praise
//   Phase_7   GoodAppriciation, wrongAppriciation
//
// File names are used exactly as listed, including the space before the extension in several English ones.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/node.hpp"

inline constexpr int kShortVoiceFiles = 3;
inline constexpr int kFullPraiseFiles = 10;
inline constexpr int kFullCorrectionFiles = 5;

// The file of a set for an index (taken modulo the set's size) and a language number.
std::string shortPraiseFile(int index, int language);
std::string shortCorrectionFile(int index, int language);
std::string fullPraiseFile(int index, int language);
std::string fullCorrectionFile(int index, int language);

// The short family with the sound flag and the voice effect id a game keeps.
class ShortVoice {
public:
    static constexpr const char* kRearmTimer = "sound_flag_method";

    // phase1: praise and correction in the active language, re-armed 2.6 s after either.
    static ShortVoice listenAndTap();
    // phase5: praise in the language-13 files whatever the active language, re-armed 1.6 s after it.
    static ShortVoice buildTheWord();

    ShortVoice(float praiseRearm, float correctionRearm, bool englishFiles);

    // 1: a voice may play now; 0: a voice played recently.
    int soundFlag() const { return state_->soundFlag; }
    void setSoundFlag(int flag) { state_->soundFlag = flag; }
    // The effect id of the last voice (0 before the first).
    uint32_t voiceId() const { return state_->voiceId; }

    // Plays a random voice of the set when the flag is 1, clears the flag and schedules its re-arm on
    // `host` (the game layer). Returns whether a voice played.
    bool praise(eng::Node& host);
    bool correction(eng::Node& host);

private:
    struct State {
        int soundFlag = 1;
        uint32_t voiceId = 0;
    };
    bool play(eng::Node& host, std::string (*file)(int, int), float rearm);

    float praiseRearm_;
    float correctionRearm_;
    bool englishFiles_;
    // Shared with the scheduled re-arm, so the timer never outlives what it writes.
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The full family: a random praise or correction for the active language; returns its effect id.
uint32_t playFullPraise();
uint32_t playFullCorrection();
// GearView's praise: a full praise, then `touchStart` scheduled once on `host` after 0.5 s.
void playFullPraiseThenTouchStart(eng::Node& host, std::function<void()> touchStart);
