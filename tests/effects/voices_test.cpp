// Praise and correction voices: the file tables, the short family's sound flag with its re-arm and
// the full family's per-language sets.
#include <gtest/gtest.h>

#include "effects/VoiceFeedback.hpp"
#include "engine/random.hpp"
#include "shell/Languages.hpp"
#include "tests/effects/effects_fixture.hpp"

namespace {

// The short sets differ between languages only in the number at the end. The full sets have
// separate lists: index 9 is "KEEP IT UP .mp3" in English but "intelligent_3.mp3" in language 3.
TEST(VoiceFiles, EveryRowInEnglishAndInAnotherLanguage) {
    struct Row {
        // A function pointer lets one loop check all four file tables.
        std::string (*set)(int, int);
        int index;
        const char* english;  // LanguageID 13
        const char* other;    // LanguageID 3
    };
    // The spaces before ".mp3" belong to the file names. Repeated files are expected too: English
    // praise has "COOL.mp3" at 1 and 4, and other languages have the same file at 0 and 1.
    const Row rows[] = {
        {shortPraiseFile, 0, "AMAZING_13.mp3", "AMAZING_3.mp3"},
        {shortPraiseFile, 1, "CORRECT_13.mp3", "CORRECT_3.mp3"},
        {shortPraiseFile, 2, "EXCELLENT_13.mp3", "EXCELLENT_3.mp3"},
        {shortCorrectionFile, 0, "a_aw_13.mp3", "a_aw_3.mp3"},
        {shortCorrectionFile, 1, "incorrect_13.mp3", "incorrect_3.mp3"},
        {shortCorrectionFile, 2, "no_13.mp3", "no_3.mp3"},
        {fullPraiseFile, 0, "AMAZING .mp3", "AMAZING_3.mp3"},
        {fullPraiseFile, 1, "COOL.mp3", "AMAZING_3.mp3"},
        {fullPraiseFile, 2, "CORRECT .mp3", "CONGRATULATION_3.mp3"},
        {fullPraiseFile, 3, "LOVELY .mp3", "CORRECT_3.mp3"},
        {fullPraiseFile, 4, "COOL.mp3", "EXCELLENT_3.mp3"},
        {fullPraiseFile, 5, "SMART .mp3", "FANTASTIC_3.mp3"},
        {fullPraiseFile, 6, "SUPERB .mp3", "GOOD_1_3.mp3"},
        {fullPraiseFile, 7, "VERY NICE.mp3", "GOOD_JOB_3.mp3"},
        {fullPraiseFile, 8, "TOO GOOD .mp3", "GOOD_WORK_3.mp3"},
        {fullPraiseFile, 9, "KEEP IT UP .mp3", "intelligent_3.mp3"},
        {fullCorrectionFile, 0, "A AW.mp3", "aw_that_not_right_3.mp3"},
        {fullCorrectionFile, 1, "BETTER LUCK.mp3", "aw_that_wrong_3.mp3"},
        {fullCorrectionFile, 2, "INCORRECT .mp3", "incorrect_3.mp3"},
        {fullCorrectionFile, 3, "NO.mp3", "no_3.mp3"},
        {fullCorrectionFile, 4, "TRY AGAIN .mp3", "oops_3.mp3"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.set(r.index, kEnglish), r.english) << r.index;
        EXPECT_EQ(r.set(r.index, 3), r.other) << r.index;
    }
    // 54 is the highest language number, which shows that the ending is built from the number and
    // is not tied to language 3.
    EXPECT_EQ(fullPraiseFile(5, 54), "FANTASTIC_54.mp3");
}

class VoiceTest : public EffectsTest {
protected:
    // Every random number is `r`.
    void randomAlways(uint32_t r) {
        // `r` is captured by value because the source is called long after this function has
        // returned. It stays in force until another one is set.
        eng::setRandomSource([r] { return r; });
    }
    std::vector<std::string> heard(double since) const { return h.effectsPlayed(since); }
};

// Praise lowers the flag and starts the re-arm timer on the layer. Until that fires, a voice is
// refused: the call returns false and nothing is played. The checks at 2.5 and 2.65 s lie on
// either side of 2.6 s.
TEST_F(VoiceTest, TheListenAndTapFlagHoldsBackACorrectionFor2_6Seconds) {
    ShortVoice voice = ShortVoice::listenAndTap();
    LanguageID = 5;
    // A constant 1 picks index 1 in both short sets: "CORRECT" for praise and "incorrect" for a
    // correction.
    randomAlways(1);
    const double t0 = h.time();
    EXPECT_TRUE(voice.praise(*layer));
    EXPECT_EQ(voice.soundFlag(), 0);
    EXPECT_EQ(heard(t0), std::vector<std::string>{"CORRECT_5.mp3"});
    // The voice keeps the id of the sound it started, so it can be matched with the event of that
    // play.
    EXPECT_EQ(voice.voiceId(), h.eventsOf("effect", t0).back().id);
    EXPECT_TRUE(layer->isScheduled(ShortVoice::kRearmTimer));

    h.advance(2.5);
    EXPECT_FALSE(voice.correction(*layer));
    EXPECT_EQ(heard(t0).size(), 1u);
    h.advance(0.15);
    EXPECT_EQ(voice.soundFlag(), 1);
    EXPECT_TRUE(voice.correction(*layer));
    EXPECT_EQ(heard(t0).back(), "incorrect_5.mp3");
}

TEST_F(VoiceTest, AGameCanReArmTheFlagItself) {
    ShortVoice voice = ShortVoice::listenAndTap();
    randomAlways(2);
    const double t0 = h.time();
    EXPECT_TRUE(voice.correction(*layer));
    // Without this the praise would be refused, because the correction has just lowered the flag
    // and no time has passed.
    voice.setSoundFlag(1);  // a right tap
    EXPECT_TRUE(voice.praise(*layer));
    // Random number 2 picks index 2 of both sets. The files end in 13 because the fixture resets
    // the globals and this test sets no language.
    EXPECT_EQ(heard(t0), (std::vector<std::string>{"no_13.mp3", "EXCELLENT_13.mp3"}));
    // The praise's re-arm replaced the correction's: the flag comes back 2.6 s after the praise.
    h.advance(2.55);
    EXPECT_EQ(voice.soundFlag(), 0);
    h.advance(0.1);
    EXPECT_EQ(voice.soundFlag(), 1);
}

// The language is set to 5, yet the expected file ends in 13: this variant does not follow the
// active language. The refused call at 1.55 s adds no sound, so two are heard in total.
TEST_F(VoiceTest, BuildTheWordPraisesInEnglishFilesAndReArmsAfter1_6Seconds) {
    ShortVoice voice = ShortVoice::buildTheWord();
    LanguageID = 5;
    randomAlways(1);
    const double t0 = h.time();
    EXPECT_TRUE(voice.praise(*layer));
    EXPECT_EQ(heard(t0), std::vector<std::string>{"CORRECT_13.mp3"});
    h.advance(1.55);
    EXPECT_FALSE(voice.praise(*layer));
    h.advance(0.1);
    EXPECT_TRUE(voice.praise(*layer));
    EXPECT_EQ(heard(t0).size(), 2u);
}

TEST_F(VoiceTest, TheFullFamilyPicksByTheActiveLanguageAndNeverWaits) {
    struct Row {
        int language;
        uint32_t random;
        const char* praise;
        const char* correction;
    };
    // The random number is reduced to the size of the set, ten praises and five corrections. 14
    // gives 4 in both: "COOL.mp3" and "TRY AGAIN .mp3". 11 gives 1 in both, and 10 gives 0.
    for (Row r : {Row{13, 1, "COOL.mp3", "BETTER LUCK.mp3"}, Row{13, 14, "COOL.mp3", "TRY AGAIN .mp3"},
                  Row{13, 10, "AMAZING .mp3", "A AW.mp3"}, Row{3, 11, "AMAZING_3.mp3", "aw_that_wrong_3.mp3"}}) {
        // One frame moves the clock on, so that `t0` does not also take in the sounds of the
        // previous row.
        h.frames(1);
        LanguageID = r.language;
        randomAlways(r.random);
        const double t0 = h.time();
        playFullPraise();
        playFullPraise();  // two answers in quick succession: two voices
        playFullCorrection();
        EXPECT_EQ(heard(t0), (std::vector<std::string>{r.praise, r.praise, r.correction}));
        // The second voice does not cut off the first: no stop event is sent.
        EXPECT_TRUE(effects("stop", t0).empty());
    }
}

// The callback must run once, between 0.45 and 0.55 s after the praise. The last second would
// reveal a timer that repeats.
TEST_F(VoiceTest, GearsSchedulesTouchStartHalfASecondAfterItsPraise) {
    int touches = 0;
    const double t0 = h.time();
    // The callback holds a reference to `touches`, so the counter has to live until the timer has
    // fired.
    playFullPraiseThenTouchStart(*layer, [&] { ++touches; });
    EXPECT_EQ(heard(t0).size(), 1u);
    h.advance(0.45);
    EXPECT_EQ(touches, 0);
    h.advance(0.1);
    EXPECT_EQ(touches, 1);
    h.advance(1.0);
    EXPECT_EQ(touches, 1);
}

}  // namespace
